-- The granule dispensing device's own database: the prescriptions the pharmacy hands it and their
-- granule lines. The device numbers its rows itself (AUTOID).

create sequence DATA_PRESCRIPTION_AUTOID;

create table DATA_PRESCRIPTION (
  AUTOID bigint not null primary key,
  ID varchar(50) not null,
  REGISTER_ID varchar(20),
  NAME varchar(50),
  SEX varchar(4),
  AGE numeric,
  TELE varchar(20),
  EMAIL varchar(50),
  DEPARTMENT_NAME varchar(100),
  DOCTOR_NAME varchar(50),
  PRESCRIPTION_NAME varchar(50),
  PRESCRIBE_TIME timestamp,
  CREATOR_NAME varchar(50),
  CREATION_TIME timestamp,
  VALUE_SN varchar(20),
  VALUER_NAME varchar(50),
  VALUATION_TIME timestamp,
  PRICE numeric,
  QUANTITY numeric,
  QUANTITY_DAY numeric,
  PRICE_TOTAL numeric,
  PAYMENT_TYPE varchar(20),
  PAYMENT_STATUS varchar(2),
  DATA_SOURCE varchar(20),
  DEVICE_ID varchar(20),
  PROCESS_STATUS varchar(2),
  DESCRIPTION varchar(200)
);

create function DATA_PRESCRIPTION_NUMBER() returns trigger language plpgsql as $$
begin
  if new.AUTOID is null then
    new.AUTOID := nextval('DATA_PRESCRIPTION_AUTOID');
  end if;
  return new;
end $$;

create trigger DATA_PRESCRIPTION_NUMBER before insert on DATA_PRESCRIPTION
  for each row execute function DATA_PRESCRIPTION_NUMBER();

create table DATA_PRESCRIPTION_DETAIL (
  ID varchar(50) not null,
  "NO" numeric not null,
  GRANULE_ID varchar(50),
  GRANULE_NAME varchar(200),
  DOSE_HERB numeric,
  EQUIVALENT numeric,
  DOSE numeric,
  PRICE numeric,
  primary key (ID, "NO")
);
