"""Expected chronology values of the whole runs on the real files with the
default answers (ring widths, ratios, no censoring, RETURN everywhere): the
first engine call's standard chronology and sample depth, the running RBAR
of the standard indices of the last engine call (its constant added to every
measurement) and, for a run without restarts, the final signal-free
chronology. Computed from the method descriptions with chronology_ref.py,
independently of the program; the tests never run it.

  /usr/bin/python3 tests/tools/whole_run.py FILE.rwl ADDCON YEAR...
"""
import sys

import numpy as np

from chronology_ref import RMISS, age_spline, biwgt, f32, mfs, running_rbar, spline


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
    # The signal-free chronology only for a run without restarts.
    ssf = signal_free(series)[0] if addcon == 0 else None
    print("year depth stdcrn rbar1 ssfcrn")
    for y in years:
        row = mat0[y - fy0]
        vals = row[row != f32(RMISS)]
        loc = biwgt(vals)[0]
        c = centre[y]
        print(y, len(vals), "%.6f" % loc, "%.6f" % rb[c] if c in rb else "none",
              "%.6f" % ssf[y - fy0] if ssf is not None else "none")



def signal_free(series, convtst=0.0001, istart=50, floor=0.02):
    """The signal-free chronology of a run that needs no restart (constant 0,
    ratios, biweight, convergence tweaks on): the standard chronology's
    adjustments, the iterations to convergence, the final chronology and its
    two re-centrings. Returns (chronology by year index, iterations)."""
    mat, first, last = standard_pass(series, 0.0, istart, floor)
    fy0 = min(first)
    nspan, nser = mat.shape
    present = mat != f32(RMISS)
    nc = present.sum(axis=1)

    def chron(m):
        return np.array([biwgt(m[j][m[j] != f32(RMISS)])[0] for j in range(nspan)])

    def mean(v):
        return float(np.mean(np.asarray(v, dtype=np.float64)))

    crn = chron(mat)
    crn = np.maximum(crn - mean(crn) + 1.0, 0.0)           # first adjustment
    nlead1 = 0
    while nlead1 < nspan and nc[nlead1] == 1:
        nlead1 += 1
    nlead6 = 0
    while nlead6 < nspan and nc[nlead6] < 6:
        nlead6 += 1
    if nlead6 == nspan or nspan - nlead6 < 20:
        nlead6 = nlead1
    assert nlead1 == 0, "the series mean of the leading years is not done here"
    crn = crn - mean(crn[nlead1:]) + 1.0                   # second
    crn = np.maximum(crn - mean(crn[nlead1:]) + 1.0, 0.0)  # third
    raw = [(x.astype(f32), s[1] - fy0) for s, x in ((s, s[2]) for s in series)]
    sermean = [mean(x) for x, _ in raw]
    lengths = np.array([len(x) for x, _ in raw], dtype=np.float64)
    avgseg = np.array([lengths[present[j]].mean() for j in range(nspan)])
    nsplv = np.trunc(avgseg).astype(np.float64)[: nspan - 2]
    prev = crn.copy()
    ssf = crn.copy()
    itprev = crn.copy()
    crit_prev = None
    niter = 0
    while True:
        niter += 1
        idx = np.full((nspan, nser), RMISS, dtype=f32)
        for i, (m, o) in enumerate(raw):
            c = ssf[o: o + len(m)].astype(f32)
            s = np.where((nc[o: o + len(m)] >= 2) & (c > 0), m / np.where(c > 0, c, 1), m).astype(f32)
            s = (s / f32(mean(s)) * f32(sermean[i])).astype(f32)
            curve = np.maximum(age_spline(s, istart), f32(floor)).astype(f32)
            idx[o: o + len(m), i] = (m / curve).astype(f32)
        new = np.maximum(chron(idx), 0.0)
        new = np.maximum(new - mean(new[nlead1:]) + 1.0, 0.0)
        if niter >= 2:
            new[:nlead6] = itprev[:nlead6]
        itprev = new.copy()
        d = prev - new
        d = d - spline(d.astype(f32), nsplv).astype(np.float64)
        a = np.abs(d[nlead6:]).astype(f32)
        depth = nc[nlead6:]
        keep = depth > 0
        e = np.sqrt(depth[keep].astype(f32)) / np.sqrt(f32(depth.max())) * a[keep]
        dmean = mean(a[keep])
        wmed = float(mfs(e)[0])
        crit = dmean if niter == 1 else wmed
        ssf = new
        if convtst >= crit or niter == 100:
            break
        if niter > 6 and crit > crit_prev:
            raise RuntimeError("a rise: the run restarts, not covered here")
        crit_prev = wmed
        prev = new.copy()
    final = chron(idx)
    final = final - mean(final[nlead6:]) + 1.0
    final = np.maximum(final - mean(final[nlead1:]) + 1.0, 0.0)
    return final, niter


if __name__ == "__main__":
    main()
