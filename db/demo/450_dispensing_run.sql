-- The dispensing run in the demo: the prepaid card counts (刘一 holds one with 20.00 in the prepaid
-- library's demo scenario, standins/demo/HisQrnYkt.json); 刘一's account is his cash account.

insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values
  ('SF_SFQYMST', 'Y', '是否启用一卡通')
on conflict (NAME00) do update set VALUE0 = excluded.VALUE0;

