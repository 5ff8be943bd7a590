#!/usr/bin/python3
"""Starts korva-laserpower headless with the built-in meter and SCPI on a free loopback port,
runs a client script against it and ends both; exits non-zero when anything fails.

usage: run_with_program.py PROGRAM CLIENT [CLIENT ARGUMENTS...]
The client is run as `/usr/bin/python3 CLIENT --resource TCPIP0::127.0.0.1::PORT::SOCKET ...`.
"""
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

START_LIMIT_S = 20
START_ATTEMPTS = 3
CLIENT_LIMIT_S = 90


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_listening(program, port):
    deadline = time.monotonic() + START_LIMIT_S
    while time.monotonic() < deadline:
        if program.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return True
        except OSError:
            time.sleep(0.1)
    return False


def wait_for_meter(port):
    """Until the built-in meter is connected (STAT:OPER:COND? bit 8)."""
    deadline = time.monotonic() + START_LIMIT_S
    with socket.create_connection(("127.0.0.1", port), timeout=5) as connection:
        replies = connection.makefile("rb")
        while time.monotonic() < deadline:
            connection.sendall(b"STAT:OPER:COND?\n")
            if int(replies.readline()) & 256:
                return True
            time.sleep(0.1)
    return False


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    program_path, client = sys.argv[1], sys.argv[2]
    port = free_port()
    with tempfile.TemporaryDirectory(prefix="korva-scpi-") as home:
        environment = dict(os.environ)
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"):
            folder = os.path.join(home, name.lower())
            os.makedirs(folder, mode=0o700)
            environment[name] = folder
        environment["HOME"] = home
        log_path = os.path.join(home, "console.txt")
        with open(log_path, "wb") as console:
            # The free port may be taken by another test before the program binds it: the
            # program then ends at once (status 8), and a new port is tried.
            for _ in range(START_ATTEMPTS):
                program = subprocess.Popen(
                    [program_path, "--headless", "--simulate", "--duration", "600",
                     "--scpi", "--scpi-port", str(port)],
                    env=environment, stdout=subprocess.DEVNULL, stderr=console)
                listening = wait_for_listening(program, port)
                if listening or program.poll() != 8:
                    break
                port = free_port()
            status = 1
            try:
                if not listening:
                    print("the program did not listen for SCPI on port %d" % port,
                          file=sys.stderr)
                elif not wait_for_meter(port):
                    print("the built-in meter did not connect", file=sys.stderr)
                else:
                    resource = "TCPIP0::127.0.0.1::%d::SOCKET" % port
                    status = subprocess.run(
                        ["/usr/bin/python3", client, "--resource", resource] + sys.argv[3:],
                        timeout=CLIENT_LIMIT_S).returncode
            except subprocess.TimeoutExpired:
                print("the client took over %d s" % CLIENT_LIMIT_S, file=sys.stderr)
                status = 1
            finally:
                program.send_signal(signal.SIGTERM)
                try:
                    program.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    program.kill()
                    program.wait()
        if status != 0:
            with open(log_path, "rb") as console:
                sys.stderr.write(console.read().decode("utf-8", "replace")[-4000:])
    return status


if __name__ == "__main__":
    sys.exit(main())
