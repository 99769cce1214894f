#!/usr/bin/env bash
# A private CUPS server with one PDF queue, for the tests that print.
#   cups-server.sh start DIR QUEUE   starts cupsd on DIR/cups.sock with QUEUE (CUPS-PDF, Letter paper,
#                                    output into DIR/out), the server's default; exit 77 when it cannot run here (not root, or
#                                    CUPS or CUPS-PDF missing)
#   cups-server.sh stop DIR QUEUE    stops that cupsd by its pid and removes the queue's backend file
#   cups-server.sh check             exit 0 when a server can run here, else 77 with the reason
# Clients reach the server through CUPS_SERVER=DIR/cups.sock. The backend reads its settings from the
# fixed path /etc/cups/cups-pdf-QUEUE.conf, so QUEUE must be a name no other run uses.
set -euo pipefail

skip=77
backend_conf() { echo "/etc/cups/cups-pdf-$1.conf"; }

check() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the private CUPS server needs root (the PDF backend refuses to run otherwise)"
    return $skip
  fi
  local tool
  for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/lib/cups/backend/cups-pdf /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd; do
    if [ ! -e "$tool" ]; then
      echo "SKIP: $tool is missing (scripts/install-deps installs cups and printer-driver-cups-pdf)"
      return $skip
    fi
  done
}

stop() {
  local dir=$1 queue=$2 pid
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    # Only the cupsd this script started: the pid must still be a cupsd run on this folder's settings.
    if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = /usr/sbin/cupsd ] &&
      tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "-c $dir/cupsd.conf "; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/cupsd.pid"
  fi
  rm -f "$(backend_conf "$queue")"
}

start() {
  local dir=$1 queue=$2
  check || exit $?
  case "$dir" in /*) ;; *) echo "DIR must be absolute: $dir" >&2; exit 2 ;; esac
  if ! [[ $queue =~ ^[A-Za-z0-9_]+$ ]]; then echo "QUEUE takes letters, digits and _: $queue" >&2; exit 2; fi
  # A Unix socket's path is at most 107 bytes.
  if [ ${#dir} -gt 95 ]; then echo "DIR is too long for the server's socket: $dir" >&2; exit 2; fi

  # What an earlier run left behind goes first.
  stop "$dir" "$queue"
  rm -rf "$dir"
  mkdir -p "$dir"/{spool/tmp,cache,state,log,out,ppd}
  # The filters run as lp and read the spool; the folder must be reachable for them.
  chmod 0755 "$dir" "$dir/out"
  chown root:lp "$dir/spool" "$dir/spool/tmp" "$dir/cache" "$dir/state"
  chmod 0710 "$dir/spool"
  chmod 1770 "$dir/spool/tmp"
  chmod 0775 "$dir/cache" "$dir/state"

  cat >"$dir/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel info
Browsing No
WebInterface No
DefaultShared No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Location /admin/conf>
  Order allow,deny
  Allow all
</Location>
EOF
  cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
EOF
  chmod 0644 "$dir/cupsd.conf" "$dir/cups-files.conf"
  cat >"$(backend_conf "$queue")" <<EOF
Out $dir/out
Spool $dir/spool/cups-pdf
AnonDirName $dir/out
Log $dir/log
LogType 3
EOF

  /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  # A second on an idle machine; a minute leaves room for a loaded one.
  for _ in $(seq 600); do
    [ -S "$dir/cups.sock" ] && break
    if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
      echo "cupsd ended at start:" >&2
      cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
      stop "$dir" "$queue"
      exit 1
    fi
    sleep 0.1
  done
  if [ ! -S "$dir/cups.sock" ]; then
    echo "cupsd made no socket at $dir/cups.sock" >&2
    stop "$dir" "$queue"
    exit 1
  fi
  export CUPS_SERVER="$dir/cups.sock"
  # Debian warns that printer drivers are deprecated; harmless here.
  if ! /usr/sbin/lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>"$dir/log/lpadmin.err" ||
    ! /usr/sbin/lpadmin -p "$queue" -o PageSize=Letter 2>>"$dir/log/lpadmin.err" ||
    ! /usr/sbin/lpadmin -d "$queue" 2>>"$dir/log/lpadmin.err"; then
    cat "$dir/log/lpadmin.err" >&2
    stop "$dir" "$queue"
    exit 1
  fi
  echo "CUPS server on $dir/cups.sock (pid $(cat "$dir/cupsd.pid")), queue $queue, output into $dir/out"
}

case "${1:-}" in
  start) [ $# -eq 3 ] || { echo "usage: $0 start DIR QUEUE" >&2; exit 2; }; start "$2" "$3" ;;
  stop) [ $# -eq 3 ] || { echo "usage: $0 stop DIR QUEUE" >&2; exit 2; }; stop "$2" "$3" ;;
  check) check ;;
  *) echo "usage: $0 start|stop DIR QUEUE | check" >&2; exit 2 ;;
esac
