-- ZY_FYMX00 made writable: a workstation writes a stay's fee lines, which the returns and the books believe.
grant insert, update, delete on ZY_FYMX00 to :"module";
