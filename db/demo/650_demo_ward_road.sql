-- The ward road on the demo database: the ward's order extraction as the nurses' station runs it (the
-- module never calls it), a long-term oral order of 吴六, the nurse's right on her ward and the passwords of
-- the staff who confirm the sheet steps and the return.

-- 吴六's long-term oral order beside his orders of the day, so both patients of ward 301 get a line.
insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, QYRQ00, QYSJ00, ZDMC00, SFR000, SFRQ00, SFSJ00, CLBZ00, PCID00,
                       YPYFMC, KZYS00) values
  (7401, 70004, 301, to_char(sysdate() - 2, 'yyyymmdd'), '09:30:00', '肺炎', 1011,
   to_char(sysdate() - 2, 'yyyymmdd'), '10:00:00', '0', 3, '冲服', 2002);
insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00, JLDW00, PCMC00, YZNR01, YZCLLB, QYRQ00, TZRQ00) values
  (7401, 7401, 1101, '板蓝根颗粒', 1, '袋', 'tid', '板蓝根颗粒 10g tid 冲服', null,
   to_char(sysdate() - 2, 'yyyymmdd'), null);

-- 冯护士 collects for her ward.
insert into XT_YHBMQX (YGBH00, BMBH00) values (3001, 301);

-- Passwords of the demo (hashes of the site key 'OperatorHashKey'): ZY01 "Ward1011", ZY02 "Ward1012",
-- HS01 "Ward3001".
update BM_YGBM00 set YHKL00 = '5DFC62EEA89D9C9DF8D4F15B6BB58C8B' where YGBH00 = 1011;
update BM_YGBM00 set YHKL00 = '0C7F04F6CDB346CD069DE9EE2220E188' where YGBH00 = 1012;
update BM_YGBM00 set YHKL00 = '61486462F681977C2272BC3A1B66CD62' where YGBH00 = 3001;

create sequence SQ_DEMO_YF_YZYPSQ_YPQLPC start with 7400001;
create sequence SQ_DEMO_YF_YZYPSQ_TQDJH0 start with 7401;

-- One open, unreviewed request line for today per long-term order line (not stopped) of the ward's patients
-- in hospital, all under one new extraction number; the quantity is a day's doses in the drug's inpatient
-- unit. Answers the new line ids. The ward then waits at the pharmacy.
create or replace function DEMO_YF_YZYPSQ_TQ(P_BQBMBH numeric, P_YFBMBH numeric default 402)
  returns setof numeric
language plpgsql as $$
declare
  v_tqdjh   numeric := nextval('SQ_DEMO_YF_YZYPSQ_TQDJH0');
  v_today   varchar := to_char(sysdate(), 'YYYYMMDD');
  v_now     varchar := to_char(sysdate(), 'HH24:MI:SS');
  v_line    record;
  v_id      numeric;
  v_qty     numeric;
  v_price   numeric;
begin
  for v_line in
    select z.ZYID00, z.ZYH000, z.XM0000, z.DQKS00,
           coalesce((select c.CH0000 from BM_CWK000 c where c.ZYID00 = z.ZYID00 limit 1), z.RYCWH0) CH0000,
           y.YZID00, y.KZYS00, y.YPYFMC, m.YZMXID, m.MCSL00, m.JLDW00, m.PCMC00,
           d.YPNM00, d.YPMC00, d.YPGG00, d.LBBH00, d.ZYFYDW, coalesce(nullif(d.Z2J000, 0), 1) Z2J000,
           coalesce(nullif(d.K2J000, 0), 1) K2J000, d.LSJ000, p.PCID00, coalesce(p.ZQCS00, 1) ZQCS00
      from ZY_BRXXB0 z
      join BQ_YPYZ00 y on y.ZYID00 = z.ZYID00 and y.BQBMBH = P_BQBMBH and y.CLBZ00 = '0'
      join BQ_YPYZMX m on m.YZID00 = y.YZID00
      join BM_YD0000 d on d.YPNM00 = m.YPNM00
      left join BM_PC0000 p on p.PCMC00 = m.PCMC00
     where z.DQBQ00 = P_BQBMBH
       and z.BRZT00 like '2%'
       and coalesce(z.CYRQ00, '20991231') = '20991231'
       and coalesce(m.QYRQ00, v_today) <= v_today
       and coalesce(m.TZRQ00, '20991231') > v_today
     order by z.ZYID00, m.YZMXID
  loop
    v_id := nextval('SQ_DEMO_YF_YZYPSQ_YPQLPC');
    -- A dose of the order is in the drug's inpatient unit; the price is the retail price of that unit.
    v_qty := v_line.MCSL00 * v_line.ZQCS00;
    v_price := round(v_line.LSJ000 * v_line.Z2J000 / v_line.K2J000, 4);
    insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID,
                           TQDJH0, YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0,
                           QLDW00, ZHL000, CSL000, JLDW00, PCMC00, PCID00, YPYFMC, HZBZ00, HJJE00, ZFJE00, QLZT00,
                           CXBZ00, THBZ00, FYBZ00, ZBYBZ0, SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00,
                           JZSJ00, ZCXSL0)
    values (v_id, v_line.ZYID00, v_line.ZYH000, v_line.XM0000, v_line.CH0000, P_BQBMBH, v_line.DQKS00,
            v_line.DQKS00, P_YFBMBH, v_line.YZID00, v_line.YZMXID, v_tqdjh, v_today, '0', '0', v_line.KZYS00,
            v_line.YPNM00, v_line.YPMC00, v_line.YPGG00, v_line.LBBH00, v_price, v_qty, v_line.ZYFYDW,
            v_line.Z2J000, v_line.MCSL00, v_line.JLDW00, v_line.PCMC00, v_line.PCID00, v_line.YPYFMC, 1,
            round(v_price * v_qty, 2), round(v_price * v_qty, 2), '1', 'Z', '0', '0', '0', null, '20991231', null,
            '0', v_today, v_now, v_today, v_now, 0);
    return next v_id;
  end loop;
  update BM_BQFYZT set FYZT00 = '1' where YFBMBH = P_YFBMBH and BQBMBH = P_BQBMBH and FYZT00 <> '2';
end;
$$;
