-- YF_MZTYTF made writable: a workstation writes a return's card-refund record, which the cancel of a return believes.
grant insert, update, delete on YF_MZTYTF to :"module";
