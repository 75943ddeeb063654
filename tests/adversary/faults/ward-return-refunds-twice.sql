-- A ward return's fee line refunding twice what the source charged for what came back.
select fault_edit('sp_yf_zybrty_jp', 'values (v_document, v_line.YPQLPC, v_line.ZYID00, to_char(v_line.YPNM00), v_line.YPMC00, v_amount,',
                  'values (v_document, v_line.YPQLPC, v_line.ZYID00, to_char(v_line.YPNM00), v_line.YPMC00, 2 * v_amount,');
