"""Expected chronology values of the whole runs on the real files with the
default answers (ring widths, ratios, no censoring, RETURN everywhere): the
first engine call's standard chronology and sample depth, and the running
RBAR of the standard indices of the last engine call (its constant added to
every measurement). Computed from the method descriptions with
chronology_ref.py, independently of the program; the tests never run it.

  /usr/bin/python3 tests/tools/whole_run.py FILE.rwl ADDCON YEAR...
"""
import sys

import numpy as np

from chronology_ref import RMISS, age_spline, biwgt, f32, running_rbar


def read_tucson(path):
    """Series of a Tucson ring-width file in mm (0.01 mm before 999, 0.001 mm
    before -9999): list of (id, first year, values)."""
    series, cur = [], None
    for line in open(path, encoding="latin-1"):
        line = line.rstrip("\r\n")
        try:
            year = int(line[8:12])
        except ValueError:
            continue  # a header line
        sid = line[:8]
        if cur is None or cur[0] != sid:
            cur = [sid, year, []]
        for k in range(10):
            field = line[12 + 6 * k: 18 + 6 * k]
            if not field.strip():
                break
            v = int(field)
            if v in (999, -9999):
                vals = np.array(cur[2], dtype=f32) * f32(0.01)
                if v == -9999:
                    vals = vals * f32(0.1)
                series.append((cur[0], cur[1], vals))
                cur = None
                break
            cur[2].append(v)
    return series


def standard_pass(series, addcon, istart=50, floor=0.02):
    """Indices of every series (age-dependent spline, the curve raised to
    the floor, ratios), year-aligned: (matrix, first years, last years)."""
    first = [s[1] for s in series]
    last = [s[1] + len(s[2]) - 1 for s in series]
    fy0, ly0 = min(first), max(last)
    mat = np.full((ly0 - fy0 + 1, len(series)), RMISS, dtype=f32)
    for i, (_, f, x) in enumerate(series):
        m = (x + f32(addcon)).astype(f32)
        curve = age_spline(m, istart)
        curve = np.maximum(curve, f32(floor)).astype(f32)
        mat[f - fy0: f - fy0 + len(m), i] = (m / curve).astype(f32)
    return mat, first, last


def main():
    path, addcon, years = sys.argv[1], float(sys.argv[2]), [int(y) for y in sys.argv[3:]]
    series = read_tucson(path)
    mat0, first, last = standard_pass(series, 0.0)
    fy0 = min(first)
    mat, _, _ = standard_pass(series, addcon)
    # Years before the first window's centre take its RBAR, years after the
    # last window's centre the last one's (the windows are 51 years).
    ly0 = max(last)
    centre = {y: min(max(y, fy0 + 25), ly0 - 25) for y in years}
    rb = running_rbar(mat, first, last, 51, set(centre.values()))
    print("year depth stdcrn rbar1")
    for y in years:
        row = mat0[y - fy0]
        vals = row[row != f32(RMISS)]
        loc = biwgt(vals)[0]
        c = centre[y]
        print(y, len(vals), "%.6f" % loc, "%.6f" % rb[c] if c in rb else "none")


if __name__ == "__main__":
    main()
