-- A loan line its slip's booking did not take out given back: what a line may still give back or convert counts
-- a line marked other than 'Z' as lent.
select fault_edit('yf_borrow_line_open', 'case when nvl(X.CXBZ00, ''Z'') <> ''Z'' then 0 else', 'case when false then 0 else');
