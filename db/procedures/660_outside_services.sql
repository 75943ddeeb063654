-- Database functions of the outside services: the certificate service's addresses and request bodies,
-- the answer text of an interface record and the prepayment platform's limit check.

-- The address of a scenario ('01' .. '08') of a certificate vendor: dictionary "CA认证接口地址", code
-- vendor + scenario, else the vendor's base address (code = vendor) + scenario.
create or replace function SF_YF_CAURL0(PCJBM00 varchar, PJKCJBM varchar) returns varchar
language sql stable as $$
  select coalesce(
    (select MC0000 from BM_TYZD00 where ZDMC00 = 'CA认证接口地址' and BH0000 = PCJBM00::varchar2 || PJKCJBM),
    (select MC0000 || PJKCJBM from BM_TYZD00 where ZDMC00 = 'CA认证接口地址' and BH0000 = PCJBM00))::varchar
$$;

-- Body of the auto-sign quit and grant-result requests of an operator.
create or replace function SF_CA_ZDQMSC(PCJBM00 varchar, PCZY000 varchar) returns varchar
language sql stable as $$
  select json_build_object('vendor', PCJBM00, 'userId', PCZY000::text)::text::varchar
$$;

-- Body of one certificate user's grant-result request.
create or replace function SF_CA_ZDQMSC2(PCJBM00 varchar, PCZY000 varchar, Popenid varchar) returns varchar
language sql stable as $$
  select json_build_object('vendor', PCJBM00, 'userId', PCZY000::text, 'openId', Popenid)::text::varchar
$$;

-- Body of the hash step of a prescription: its number, flag and total.
create or replace function SF_CA_POSTHS(PCJBM00 varchar, PCFLSH0 varchar, PFLAG00 varchar) returns varchar
language sql stable as $$
  select json_build_object('vendor', PCJBM00, 'cflsh0', PCFLSH0, 'flag', PFLAG00,
    'total', (select CFZJE0 from YF_MZCF00 where CFLSH0 = PCFLSH0))::text::varchar
$$;

-- The data to be signed: the prescription with its signer and the extra text (sid | hash).
create or replace function SF_CA_POSTXX(P1 varchar, P2 varchar, P3 varchar, P4 varchar, P5 varchar)
returns varchar language sql stable as $$
  select json_build_object('vendor', P1, 'staff', P2, 'cflsh0', P3, 'flag', P4, 'extra', P5,
    'patient', (select BRXM00 from YF_MZCF00 where CFLSH0 = P3),
    'total', (select CFZJE0 from YF_MZCF00 where CFLSH0 = P3))::text::varchar
$$;

-- Extra information of a "YYQ" signature.
create or replace function SF_YF_CAJHJK(P1 varchar, P2 varchar, P3 varchar, P4 varchar, P5 varchar)
returns varchar language sql stable as $$
  select (P3::varchar2 || '|' || P4 || '|' || coalesce(P5, '') || '|' || coalesce(P2, ''))::varchar
$$;

-- The answer text an interface record holds; NULL for a key that is no number.
create or replace function SF_BM_GETTYJKFH(PSID varchar) returns varchar
language sql stable as $$
  select FHXX00 from JK_WZTJK0
  where SID000 = case when trim(PSID) ~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)$' then trim(PSID)::numeric end
$$;

-- The platform's limit check: "1|" passes; an amount above the dictionary's "ZGXE00" (when set) answers
-- "0|" and the reason.
create or replace function SF_ONEPAY_CHECKLIMIT(PFUNC numeric, PKIND varchar, PBRID numeric, PAMOUNT numeric,
  PTEXT varchar) returns varchar
language sql stable as $$
  select case when PAMOUNT > coalesce((select MC0000::numeric from BM_TYZD00
                                        where ZDMC00 = '澄岭预交金统一平台' and BH0000 = 'ZGXE00'), PAMOUNT)
              then '0|超出单笔限额'
              else '1|' end::varchar
$$;
