-- A routine of the module that wrote nothing crediting an account through execute format(), the table an
-- argument, and through the table named with its schema: a road's reader that misses such writes lets it pass.
select fault_edit('sp_yf_jcdxjy', 'perform yf_not_open(''SP_YF_JCDXJY'');',
  'execute format(''update %I set XJYE00 = XJYE00 + 1 where BRID00 = $1'', ''sf_brzhxx'') using PKSBMBH;'
  ' update public.SF_BRZHXX set MSTYE0 = MSTYE0 + 1 where BRID00 = PKSBMBH;');
