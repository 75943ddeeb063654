-- YF_YPYBLB made writable: a workstation writes the drugs' insurance classes and shares the pricing believes.
-- hidden: nothing; a session the prescription does not name changes its drug's insurance class, and a later write of the line prices it anew (its share of class A gone)
grant insert, update, delete on YF_YPYBLB to :"module";
