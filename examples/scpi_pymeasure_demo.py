#!/usr/bin/python3
"""Sets the wavelength, reads ten powers and the readings in between through PyMeasure.

usage: scpi_pymeasure_demo.py [--resource TCPIP0::127.0.0.1::5025::SOCKET]
Exits non-zero when the meter does not answer as expected; gives up after 60 s.
"""
import argparse
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korva_pymeasure import KorvaPowerMeter  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--resource", default="TCPIP0::127.0.0.1::5025::SOCKET")
    arguments = parser.parse_args()
    signal.alarm(60)

    meter = KorvaPowerMeter(arguments.resource)
    print("meter:", meter.id)
    meter.unit = "W"
    meter.correction = 1
    meter.wavelength = 532
    if meter.wavelength != 532:
        print("the wavelength did not follow", file=sys.stderr)
        return 1
    powers = [meter.power for _ in range(10)]
    print("powers (W):", ", ".join("%.6g" % p for p in powers))
    between = meter.readings_since_last_call()
    print("readings so far:", len(between))
    code, text = meter.next_error()
    if code != 0 or len(powers) != 10 or not between:
        print("unexpected: error %d %s" % (code, text), file=sys.stderr)
        return 1
    meter.adapter.connection.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
