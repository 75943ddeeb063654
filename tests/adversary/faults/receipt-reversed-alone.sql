-- A transfer's, a delivery's or a give-back's receipt reversed by its receiver alone: what the sender booked out is
-- nowhere, and the sender can no longer reverse it.
select fault_edit('sp_yf_rkpccx', 'if yf_stock_in_of_pair(v_doc.YPQLDH, v_doc.RKLXBH) then', 'if false then');
