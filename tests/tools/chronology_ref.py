"""Independent reference for the chronology values of the tests: the per-year
robust mean, the five-number summary, the smoothing splines, the running
RBAR and the standard pass of a Tucson ring-width file, written in numpy from
the method descriptions, not from the program's code. The tests never run it;
their expected values were printed by it (see main() and whole_run.py)."""
import math

import numpy as np

f32 = np.float32
RMISS = -999.0


def mfs(x):
    """Median, upper fourth, lower fourth, minimum, maximum (single precision)."""
    x = np.sort(np.asarray(x, dtype=f32))
    n = len(x)
    h = (n + 1) // 2
    k = h // 2
    med = f32((x[n - n // 2 - 1] + x[n // 2]) / f32(2))
    lo = f32((x[h - k - 1] + x[k]) / f32(2))
    up = f32((x[n - k - 1] + x[n - h + k]) / f32(2))
    return med, up, lo, x[0], x[-1]


def biwgt(x):
    """Location, scale, weights and variance ratio of one year's values under
    the Tukey biweight: median start, raw MAD, c = 7.5, four passes."""
    x = np.sort(np.asarray(x, dtype=f32))
    n = len(x)
    if n == 1:
        return float(x[0]), 0.0, np.ones(1), 0.0
    xd = x.astype(np.float64)
    v = float(np.sum((xd - xd.mean()) ** 2) / (n - 1))
    med = mfs(x)[0]
    work = np.sort(np.abs(x - med).astype(f32))
    h = (n + 1) // 2
    mad = f32((work[h - 1] + work[n - h]) / f32(2))
    if n <= 5:
        return float(med), float(f32(1.5) * mad), np.ones(n), 1.0
    if mad < f32(0.0001):
        return float(med), float(mad), np.ones(n), 1.0
    c = 7.5 * float(mad)
    t = float(med)
    for _ in range(4):
        u = (xd - t) / c
        m = np.abs(u) < 1
        g = (1 - u[m] ** 2)
        s1 = np.sum((xd[m] - t) * g ** 2)
        s2 = np.sum(g ** 2)
        s3 = np.sum((xd[m] - t) ** 2 * g ** 4)
        s4 = np.sum(g * (1 - 5 * u[m] ** 2))
        scale = n / math.sqrt(n - 1) * math.sqrt(s3) / abs(s4)
        w = np.where(m, (1 - u ** 2) ** 2, 0.0)
        t = t + s1 / s2
    ratio = v / scale ** 2 if scale > 0 else 1.0
    return t, scale, w, ratio


def xbiwt(x):
    """Biweight location and scale of the statistics kit: median start, raw
    MAD, c = 6 for the location and 9 for the scale, eleven passes; returns
    (bloc, bscale, bloc1, bscale1)."""
    x = np.sort(np.asarray(x, dtype=f32))
    n = len(x)
    med = mfs(x)[0]
    d = np.sort(np.abs(x - med).astype(f32))
    k = n // 2
    mad = d[k] if n % 2 else f32((d[k - 1] + d[k]) / f32(2))
    if n <= 5 or mad <= f32(0.0001):
        return float(med), float(f32(1.5) * mad), float(med), float(f32(1.5) * mad)
    xd = x.astype(np.float64)
    t = float(med)
    res = []
    for _ in range(11):
        ul = (xd - t) / (6 * float(mad))
        us = (xd - t) / (9 * float(mad))
        ml, ms = np.abs(ul) < 1, np.abs(us) < 1
        s1 = np.sum((xd[ml] - t) * (1 - ul[ml] ** 2) ** 2)
        s2 = np.sum((1 - ul[ml] ** 2) ** 2)
        s3 = np.sum((xd[ms] - t) ** 2 * (1 - us[ms] ** 2) ** 4)
        s4 = np.sum((1 - us[ms] ** 2) * (1 - 5 * us[ms] ** 2))
        sc = n / math.sqrt(n - 1) * math.sqrt(s3) / abs(s4)
        t = t + s1 / s2
        res.append((t, sc))
    return res[-1][0], res[-1][1], res[0][0], res[0][1]


def wtstats(w):
    """Minimum, lower fourth, median, upper fourth of a year's weights."""
    if len(w) < 6:
        return 1.0, 1.0, 1.0, 1.0
    med, up, lo, mn, _ = mfs(np.asarray(w, dtype=f32))
    return float(mn), float(lo), float(med), float(up)


def spline(y, stiff):
    """Cubic smoothing spline of 50 % response at the period stiff(i) of row
    i (an array of n - 2 periods, or one number): the banded system of second
    differences, solved in double precision."""
    y = np.asarray(y, dtype=f32)
    n = len(y)
    m = n - 2
    T = np.broadcast_to(np.asarray(stiff, dtype=np.float64), (m,)) if np.ndim(stiff) == 0 \
        else np.asarray(stiff[:m], dtype=np.float64)
    c = np.cos(2 * np.pi / T)
    p = 6 * (c - 1) ** 2 / (c + 2)
    A = np.zeros((m, m))
    for i in range(m):
        A[i, i] = 6 + 4.0 / 3.0 * p[i]
        if i >= 1:
            A[i, i - 1] = A[i - 1, i] = -4 + p[i] / 3.0
        if i >= 2:
            A[i, i - 2] = A[i - 2, i] = 1.0
    yd = y.astype(np.float64)
    r = yd[:-2] - 2 * yd[1:-1] + yd[2:]
    s = np.linalg.solve(A, r)
    d = np.zeros(n)
    d[0] = s[0]
    d[1] = s[1] - 2 * s[0]
    for i in range(2, m):
        d[i] = s[i - 2] - 2 * s[i - 1] + s[i]
    d[n - 2] = s[m - 2] - 2 * s[m - 1]
    d[n - 1] = s[m - 1]
    return (y - d.astype(f32)).astype(f32)


def age_spline(y, start):
    """Age-dependent spline: row i has a stiffness of start + i - 1 years."""
    n = len(y)
    return spline(y, np.arange(start, start + n, dtype=np.float64)[: n - 2])


def pearsn(x, y):
    x = np.asarray(x, dtype=np.float64)
    y = np.asarray(y, dtype=np.float64)
    dx = x - x.mean()
    dy = y - y.mean()
    return float(np.sum(dx * dy) / math.sqrt(np.sum(dx * dx) * np.sum(dy * dy)))


def running_rbar(mat, first, last, nw, centres=None):
    """Running RBAR per year of the window centres (dict year -> rbar): mean
    of the positive correlations of the pairs covering the whole window, at
    least three of them. mat[row, series] holds indices from the first year
    of the set; centres, when given, limits the windows computed."""
    fy0 = int(min(first))
    ly0 = int(max(last))
    nser = len(first)
    out = {}
    for ws in range(fy0, ly0 - nw + 2):
        if centres is not None and ws + nw // 2 not in centres:
            continue
        we = ws + nw - 1
        rs = []
        for i in range(nser - 1):
            for j in range(i + 1, nser):
                if max(first[i], first[j]) <= ws and min(last[i], last[j]) >= we:
                    r = pearsn(mat[ws - fy0: we - fy0 + 1, i], mat[ws - fy0: we - fy0 + 1, j])
                    if r > 0:
                        rs.append(r)
        if len(rs) >= 3:
            out[ws + nw // 2] = sum(rs) / len(rs)
    return out


def main():
    # Rows of the robust-mean table: five values (median, 1.5 MAD) and six
    # (the biweight passes).
    for row in ([0.9, 1.4, 1.0, 1.1, 0.7], [0.9, 1.4, 1.0, 1.1, 0.7, 1.05]):
        loc, sc, w, ratio = biwgt(row)
        print(row, repr(loc), repr(sc), repr(ratio), wtstats(w))
    # The statistics kit's biweight on six values, the first with passes.
    print("xbiwt", xbiwt([3, 1, 4, 1, 5, 9]))


if __name__ == "__main__":
    main()
