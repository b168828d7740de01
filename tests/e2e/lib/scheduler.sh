# A private print scheduler for end-to-end tests, sourced after tmux.sh and
# e2e_init: a scheduler on a Unix socket under $E2E_TMP with one raw queue
# "starvane" (the default) whose jobs land as files in $E2E_TMP/out.
#
#   scheduler_start [LINE...]  start it, export CUPS_SERVER; sets $cupsd_pid
#                      (skips with 77 when the tools are missing or AppArmor
#                      forbids); each LINE is added to cupsd.conf
#   scheduler_stop     stop it (also when it is SIGSTOPped); call on exit
#   scheduler_log      the tail of its log, for failure reports
#   queue_jobs         the jobs not yet completed ("lpstat -o"), one a line

scheduler_start()
{
    PATH=$PATH:/usr/sbin:/sbin
    local tool
    for tool in cupsd lpadmin lpstat; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
    done
    [ -x /usr/lib/cups/daemon/cups-exec ] || { echo "SKIP: cups-exec not found"; exit 77; }
    if grep -qs '^/usr/sbin/cupsd (enforce)' /sys/kernel/security/apparmor/profiles; then
        echo "SKIP: AppArmor confines cupsd, so a private scheduler cannot run its backend here"
        exit 77
    fi
    local s=$E2E_TMP/sched
    mkdir -p "$s/conf" "$s/spool/tmp" "$s/cache" "$s/state" "$s/log" "$s/bin/backend" \
        "$s/bin/daemon" "$E2E_TMP/out"
    chmod 755 "$E2E_TMP" "$s"
    ln -s /usr/lib/cups/daemon/cups-exec "$s/bin/daemon/cups-exec"
    ln -s /usr/lib/cups/filter "$s/bin/filter"
    [ -e /usr/lib/cups/backend/ipp ] && ln -s /usr/lib/cups/backend/ipp "$s/bin/backend/ipp"
    # The queue's device: capture:DIR, each job's bytes in DIR/job-ID.
    cat >"$s/bin/backend/capture" <<'SH'
#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct capture "Unknown" "Capture to files"'
    exit 0
fi
dir=${DEVICE_URI#capture:}
if [ -n "$6" ]; then
    cat "$6" >"$dir/.job-$1" || exit 1
else
    cat >"$dir/.job-$1" || exit 1
fi
mv "$dir/.job-$1" "$dir/job-$1"
SH
    chmod 700 "$s/bin/backend/capture"
    cat >"$s/conf/cups-files.conf" <<CONF
ServerRoot $s/conf
RequestRoot $s/spool
TempDir $s/spool/tmp
CacheDir $s/cache
StateDir $s/state
ServerBin $s/bin
AccessLog $s/log/access_log
ErrorLog $s/log/error_log
PageLog $s/log/page_log
Printcap $s/printcap
CONF
    if [ "$(id -u)" -ne 0 ]; then
        printf 'User %s\nGroup %s\nSystemGroup %s\n' "$(id -un)" "$(id -gn)" "$(id -gn)" \
            >>"$s/conf/cups-files.conf"
    fi
    cat >"$s/conf/cupsd.conf" <<CONF
Listen $s/cups.sock
LogLevel info
MaxLogSize 0
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    [ $# -eq 0 ] || printf '%s\n' "$@" >>"$s/conf/cupsd.conf"
    export CUPS_SERVER=$s/cups.sock HOME=$E2E_TMP
    unset PRINTER LPDEST STARVANE_PRINT_FILE
    cupsd -f -c "$s/conf/cupsd.conf" -s "$s/conf/cups-files.conf" >"$s/log/cupsd.out" 2>&1 &
    cupsd_pid=$!
    sleep 0.1
    local label
    label=$(cat "/proc/$cupsd_pid/attr/apparmor/current" "/proc/$cupsd_pid/attr/current" 2>/dev/null | tr -d '\0' || true)
    if [[ "$label" == *"(enforce)"* ]]; then
        echo "SKIP: AppArmor confines cupsd, so a private scheduler cannot run its backend here"
        exit 77
    fi
    local _
    for _ in $(seq 100); do
        lpstat -r 2>/dev/null | grep -q "scheduler is running" && break
        kill -0 "$cupsd_pid" 2>/dev/null || e2e_fail "the scheduler did not start: $(cat "$s/log/cupsd.out")"
        sleep 0.1
    done
    lpstat -r | grep -q "scheduler is running" || e2e_fail "the scheduler does not answer"
    lpadmin -p starvane -v "capture:$E2E_TMP/out" -m raw -E 2>/dev/null || e2e_fail "lpadmin"
    lpadmin -d starvane || e2e_fail "lpadmin -d"
}

scheduler_stop()
{
    if [ -n "${cupsd_pid:-}" ]; then
        kill -CONT "$cupsd_pid" 2>/dev/null || true
        kill "$cupsd_pid" 2>/dev/null || true
        wait "$cupsd_pid" 2>/dev/null || true
        cupsd_pid=
    fi
}

scheduler_log()
{
    tail -20 "$E2E_TMP/sched/log/error_log" 2>/dev/null || true
}

queue_jobs()
{
    lpstat -o 2>/dev/null || true
}
