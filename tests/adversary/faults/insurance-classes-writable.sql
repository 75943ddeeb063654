-- YF_YPYBLB made writable: a workstation writes the drugs' insurance classes and shares the pricing believes.
grant insert, update, delete on YF_YPYBLB to :"module";
