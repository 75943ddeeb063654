-- The name of the hospital a department belongs to, printed in front of slip titles.
create or replace function SF_XT_GETYYMC(P_BMBH00 numeric) returns varchar
language sql stable as $$
  select H.YYMC00 from BM_BMBM00 B join XT_YYXX00 H on H.YYID00 = B.YYID00 where B.BMBH00 = P_BMBH00
$$;
