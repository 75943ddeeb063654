#!/usr/bin/env bash
# Two loads at once on one server (two sites' databases, or a rebuild while another loads): both end, each
# database with its rights.
set -euo pipefail
load=$1/db/load
module=${YF_MODULE_ROLE:-yf_module}
"$load" yf_loader_a >/tmp/yf_loader_a.log 2>&1 &
a=$!
"$load" yf_loader_b >/tmp/yf_loader_b.log 2>&1 &
b=$!
status=0
wait $a || { echo "the first load failed:"; cat /tmp/yf_loader_a.log; status=1; }
wait $b || { echo "the second load failed:"; cat /tmp/yf_loader_b.log; status=1; }
for d in yf_loader_a yf_loader_b; do
  rights=$(psql -X -tAq -d "$d" -v role="$module" <<'SQL' || true
select has_database_privilege(:'role', current_database(), 'connect')
       and (select count(*) from pg_proc where pronamespace = 'public'::regnamespace
              and has_function_privilege(:'role', oid, 'execute')) > 50
SQL
)
  [ "$rights" = t ] || { echo "$d: the module's role has not its rights ($rights)"; status=1; }
  psql -X -q -d postgres -c "drop database if exists $d with (force)"
done
exit $status
