-- A give-back ignoring its loan's drug: a give-back line of another drug passes as the loan line it names.
select fault_edit('sp_yf_yprkd0_audit', 'on X.YPCKPC = r.YPCKPC and X.YPNM00 = r.YPNM00', 'on X.YPCKPC = r.YPCKPC');
