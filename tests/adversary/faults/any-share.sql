-- A line's share unchecked against its drug's insurance classes: any share from 0 to 1 a line is written with is kept.
select fault_edit('yf_line_share', 'P_ZFBL00 between 0 and 1 and exists', 'P_ZFBL00 between 0 and 1 or exists');
