-- YF_YPYBLB made writable: a workstation writes the drugs' insurance classes and shares the pricing believes.
-- hidden: nothing; a case writes a drug's insurance class (its share or its drug) and then that value on a draft line of the drug (a write echoing an earlier write's value)
grant insert, update, delete on YF_YPYBLB to :"module";
