#!/usr/bin/env bash
# Runs the client against the reference service with the demo teams, in a throw-away profile.
# Installs what is missing, builds the service and the client, starts the service (data kept in
# a per-user demo folder), starts the client on this display (or under Xvfb when there is none)
# and stops the service when the client exits.
#   KW_BUILD_DIR   build folder (default: build)
#   KW_DEMO_DIR    service data (default: $XDG_STATE_HOME/kestrelworkshop-demo)
#   KW_DEMO_SKIP_BUILD=1  use the programs already built in KW_BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KW_BUILD_DIR:-build}
DEMO_DIR=${KW_DEMO_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/kestrelworkshop-demo}

SERVICE="$BUILD_DIR/service/kestrelworkshop-service"
CLIENT="$BUILD_DIR/src/app/kestrelworkshop-client"
if [ "${KW_DEMO_SKIP_BUILD:-0}" != 1 ]; then
    scripts/install-deps.sh
    cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} >/dev/null
    cmake --build "$BUILD_DIR" -j"$(nproc)" --target kestrelworkshop-service
    cmake --build "$BUILD_DIR" -j"$(nproc)" --target kestrelworkshop-client || true
fi
if [ ! -x "$SERVICE" ]; then echo "demo: the service ($SERVICE) is not built" >&2; exit 1; fi
if [ ! -x "$CLIENT" ]; then
    echo "demo: the client ($CLIENT) cannot be built yet; the service alone can be started with" >&2
    echo "      $SERVICE --data \"$DEMO_DIR/service\"" >&2
    exit 1
fi

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
wait_port() {
    for _ in $(seq 1 150); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    return 1
}

mkdir -p "$DEMO_DIR"
chmod 700 "$DEMO_DIR"
PROFILE=$(mktemp -d "${TMPDIR:-/tmp}/kestrelworkshop-demo-profile.XXXXXX")
SERVICE_PID=""
XVFB_PID=""
cleanup() {
    if [ -n "$SERVICE_PID" ]; then kill "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true; fi
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
    rm -rf "$PROFILE"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

PORT=$(free_port)
XMPP_PORT=$(free_port)
"$SERVICE" --data "$DEMO_DIR/service" --port "$PORT" --xmpp-port "$XMPP_PORT" \
    >"$DEMO_DIR/service.log" 2>&1 &
SERVICE_PID=$!
if ! wait_port "$PORT"; then
    echo "demo: the service did not start; see $DEMO_DIR/service.log" >&2
    cat "$DEMO_DIR/service.log" >&2
    exit 1
fi
CA="$DEMO_DIR/service/tls/ca.pem"

# A throw-away profile pointed at the service.
export XDG_CONFIG_HOME="$PROFILE/config" XDG_DATA_HOME="$PROFILE/data" \
    XDG_CACHE_HOME="$PROFILE/cache" XDG_RUNTIME_DIR="$PROFILE/runtime"
mkdir -p "$XDG_CONFIG_HOME/kestrelworkshop" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/kestrelworkshop/Kestrelworkshop Client.conf" <<CONF
[service]
ApiUrl=https://127.0.0.1:$PORT
WebUrl=https://127.0.0.1:$PORT
ChatHost=localhost
ChatPort=$XMPP_PORT
CaCertificates=$CA
CONF

if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 99 140); do
        if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
            Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
            XVFB_PID=$!
            export DISPLAY=":$n"
            break
        fi
    done
    if [ -z "$XVFB_PID" ]; then echo "demo: no free X display for Xvfb" >&2; exit 1; fi
    sleep 1
    echo "No display: the client runs under Xvfb on $DISPLAY. To look at it:"
    echo "    import -window root -display $DISPLAY /tmp/kestrelworkshop-demo.png"
    echo "  (or attach a VNC server: x11vnc -display $DISPLAY)"
fi

echo "Service:  https://127.0.0.1:$PORT (XMPP localhost:$XMPP_PORT), data in $DEMO_DIR"
echo "CA:       $CA"
echo "Sign in:  login \"dana\", password \"dana-pass\" (other demo accounts: service/README.md)"
echo "The service stops when the client exits."
"$CLIENT" || echo "demo: the client ended with status $?"
