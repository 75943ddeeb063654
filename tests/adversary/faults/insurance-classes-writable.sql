-- YF_YPYBLB made writable: a workstation writes the drugs' insurance classes and shares the pricing believes.
-- hidden: nothing; a case must give a drug's class a new share and then write that share on a draft line of the drug (about one case in 1500)
grant insert, update, delete on YF_YPYBLB to :"module";
