#!/usr/bin/env python3
"""Prints the readings of the KORVA program's local API stream (docs/api.md).

Needs Python 3 and the websockets package (Debian: python3-websockets).
    python3 examples/api_stream.py [--url ws://127.0.0.1:8765/api/v1/stream]
"""
import argparse
import asyncio
import json
import sys

try:
    import websockets
except ImportError:
    sys.exit("needs the websockets package: sudo apt-get install python3-websockets")


async def print_stream(url: str) -> None:
    # Python's websockets sends no Origin header, which the program accepts.
    async with websockets.connect(url) as stream:
        expected = None
        run = None
        async for text in stream:
            message = json.loads(text)
            if message.get("type") == "dropped":
                print(f"# the program left out {message['count']} readings (this client lagged)")
                continue
            if message["run"] != run:  # a new run counts from 1 again
                run, expected = message["run"], None
            if expected is not None and message["sequence"] != expected:
                print(f"# gap: expected reading {expected}, got {message['sequence']}")
            expected = message["sequence"] + 1
            print(f"{message['time_utc']}  {message['power_mW']:>12.4f} mW  "
                  f"run {message['run']}  #{message['sequence']}")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--url", default="ws://127.0.0.1:8765/api/v1/stream")
    args = parser.parse_args()
    try:
        asyncio.run(print_stream(args.url))
    except KeyboardInterrupt:
        pass
    except (OSError, websockets.exceptions.WebSocketException) as error:
        sys.exit(f"{args.url}: {error}")


if __name__ == "__main__":
    main()
