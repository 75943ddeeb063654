// For the text-concatenation check: the first statement's parts and the parameter chain are refused, the rest pass.
Sql Lines(bool dose)
{
    Sql sql = u"select trim(YPMC00)||'/'||YPGG00 A,"
              " case when CSL000 < 1 then '0' end||JLDW00 B,"
              " to_char(CSL000)||JLDW00 C,"
              " SF_HOSPITAL(:DEPT)||'处方笺' D,"
              " X.SL0000::text||DW0000 E,"_sql;
    sql += u" and NAME like :NAME||'%'"_sql;
    sql += u" and NAME like cast(:NAME as varchar2)||'%'"_sql;
    sql += u"select trim(YPMC00)::varchar2||'/'||trim(YPGG00)::varchar2 F,"
           " case when CSL000 < 1 then cast('0' as varchar2) else JLDW00::varchar2 end||JLDW00 G,"
           " cast(to_char(CSL000) as varchar2(20))||JLDW00 H, YFSMMC||YPYFMC I, '%'||nvl(:NAME,'')||'%' J,"
           " SF_HOSPITAL(:DEPT)::varchar2||'处方笺' K, SF_KIND(:DEPT)||'处方笺' L from YF_LINES"_sql;
    if (dose || sql.IsEmpty())
        sql += u"||"_s.isEmpty() ? u" where 1=1"_sql : u" where 2=2"_sql;
    return sql;
}

// A scalar sub-select and a function that hands a text part on are text too; cast, or of columns, they pass.
Sql Titles()
{
    return u"select 'h'::varchar2||(select trim(BMMC00) from BM_BMBM00 where BMBH00=:DEPT)||'取药单' M,"
           " coalesce(trim(QZ0000),'')||BH0000||nvl(YPMC00,'') N,"
           " YPMC00||nvl2(YPGG00,'/'||YPGG00,to_char(CSL000)) O,"
           " (select trim(BMMC00) A from BM_BMBM00)::varchar2||(select BMMC00 from BM_BMBM00)||'单' P,"
           " coalesce(trim(QZ0000)::varchar2,'')||greatest(BH0000,YPMC00)||(select count(*) from YF_LINES) Q"
           " from YF_LINES"_sql;
}

// The catalogue's other text functions, an aggregate among them, are text parts too.
Sql Labels()
{
    return u"select split_part(BH0000,'-',1)||'/' R, format('%s',YPMC00)||'/' S, concat_ws(',',A,B)||'/' T,"
           " string_agg(YPMC00,',')||'/' U, md5(YPMC00)||'/' V, repeat('*',2)||'/' W,"
           " regexp_substr(YPMC00,'[0-9]+')||'/' X from YF_LINES"_sql;
}
