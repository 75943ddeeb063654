-- Ward oral dispensing: the dispensing machine's interface codes of the two oral drugs (its order files
-- stay off, "YK_QYNBFJK" 'N', as shipped). 吴六's oral requests come with the unit-dose demo.

update BM_YD0000 set JKBH00 = 'JK6201' where YPNM00 = 1001;
update BM_YD0000 set JKBH00 = 'JK6202' where YPNM00 = 1101;

insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values
  ('YK_QYNBFJK', 'N', '启用摆药机接口文件')
on conflict do nothing;
