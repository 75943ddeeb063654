-- The demo staff who have no password yet sign in with their badge (YF01 / YF01): the password the login
-- routine would give them at a first login with an empty one. A few have their own (540, 650).
update BM_YGBM00 set YHKL00 = yf_operator_password_hash(YGBH00, XKH000)
 where nullif(trim(YHKL00), '') is null and nullif(trim(XKH000), '') is not null and coalesce(CZBZ00, 1) <> 2;
