-- A decoction fee's refund summing the fee lines of every stay that carries the order's number.
select fault_edit('sp_yf_zydjstf', 'where DJID00 = v_order and ZYID00 = v_stay', 'where DJID00 = v_order');
