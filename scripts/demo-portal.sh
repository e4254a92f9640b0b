#!/usr/bin/env bash
# Starts, stops or reports the demo portal server on loopback.
#
#   scripts/demo-portal.sh start [PORT]   start (or find running) and print its address
#   scripts/demo-portal.sh stop [PORT]    stop it
#   scripts/demo-portal.sh status [PORT]  print its address; exit 3 when not running
#
# PORT defaults to 8765. One server per port, tracked by a pid file.
set -euo pipefail

usage() {
    echo "usage: $0 start|stop|status [PORT]" >&2
    exit 2
}

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    usage
fi
command=$1
port=${2:-8765}
case $port in
    '' | *[!0-9]*) usage ;;
esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    usage
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
site=$(cd "$here/../demo-site" && pwd)
runtime=${XDG_RUNTIME_DIR:-/tmp}
pid_file=$runtime/zimbrel-demo-portal-$port.pid
log_file=$runtime/zimbrel-demo-portal-$port.log
address=http://127.0.0.1:$port

# Prints the pid of our server for this port, if one is alive. The command
# line is checked too, so a recycled pid is never taken for ours.
running_pid() {
    local pid cmd
    [ -f "$pid_file" ] || return 1
    pid=$(cat "$pid_file" 2>/dev/null) || return 1
    case $pid in '' | *[!0-9]*) return 1 ;; esac
    kill -0 "$pid" 2>/dev/null || return 1
    if [ -r "/proc/$pid/cmdline" ]; then
        cmd=$(tr '\0' ' ' <"/proc/$pid/cmdline")
        case $cmd in *"serve.py --port $port "*) ;; *) return 1 ;; esac
    fi
    echo "$pid"
}

port_answers() {
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
}

start() {
    local pid
    if pid=$(running_pid); then
        echo "$address"
        return 0
    fi
    rm -f "$pid_file"
    if port_answers; then
        echo "port $port is already taken by another program" >&2
        return 1
    fi
    mkdir -p "$runtime"
    # setsid keeps the server out of the caller's process group, so a
    # Ctrl-C meant for a later command does not reach it.
    setsid python3 "$site/serve.py" --port "$port" --bind 127.0.0.1 --root "$site" \
        </dev/null >"$log_file" 2>&1 &
    pid=$!
    echo "$pid" >"$pid_file"
    for _ in $(seq 50); do
        if port_answers && kill -0 "$pid" 2>/dev/null; then
            echo "$address"
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    echo "demo portal did not start on port $port:" >&2
    cat "$log_file" >&2 || true
    kill "$pid" 2>/dev/null || true
    rm -f "$pid_file"
    return 1
}

stop() {
    local pid
    if ! pid=$(running_pid); then
        rm -f "$pid_file"
        echo "demo portal not running on port $port"
        return 0
    fi
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 30); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$pid_file" "$log_file"
    echo "demo portal stopped on port $port"
}

status() {
    local pid
    if pid=$(running_pid); then
        echo "$address (pid $pid)"
        return 0
    fi
    echo "demo portal not running on port $port"
    return 3
}

case $command in
    start) start ;;
    stop) stop ;;
    status) status ;;
    *) usage ;;
esac
