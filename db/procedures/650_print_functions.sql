-- Functions the prescription slips call.

-- A line amount rounded to P_DIGITS decimals: mode 0 half away from zero, 1 always away from zero. NULL for
-- digits beyond what a number can hold (NaN and infinities too).
create or replace function SF_YF_EXROUND(P_VALUE numeric, P_MODE numeric, P_DIGITS numeric) returns numeric
language sql immutable as $$
  select case when P_VALUE is null or not abs(P_DIGITS) <= 1000 then null
              when P_MODE = 1 then sign(P_VALUE) * ceil(abs(P_VALUE) * power(10::numeric, P_DIGITS::int))
                                   / power(10::numeric, P_DIGITS::int)
              else round(P_VALUE, P_DIGITS::int) end
$$;

-- The admission diagnosis of an inpatient stay.
create or replace function SF_XT_GETZYZD(P_ZYID00 numeric) returns varchar
language sql stable as $$
  select RYZD00 from ZY_BRXXB0 where ZYID00 = P_ZYID00
$$;
