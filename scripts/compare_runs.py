#!/usr/bin/env python3
"""Whole runs of two builds of tarvenhold on the same answers, every output
file compared number by number.

Usage: compare_runs.py NEW OLD [DATADIR]

Runs the option sweep of the driver tests on their cam10 fixture, and the
defaults on the real files of DATADIR (default /work/shared/data), with both
programs, each in a scratch folder. For every file of a run, the text between
numbers must agree; numbers that differ are counted with the difference in
units of their last printed digit. Prints one line per file that differs and
a summary; exit status 1 when text other than numbers differs, a run failed,
or a number moved by more than one unit of its last digit.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIX = os.path.join(HERE, "..", "tests", "driver", "fixtures", "sweep")


def n(k):
    return "\n" * k


RCS = "r\n1\n0\n-2\n" + n(7)
REDO = RCS + n(2) + "T\n"
SWEEP = [
    ("ratios_defaults", "r\n"),
    ("power_transformed_residuals_flat_end_mean_no_tweaks", "s\nT\n1\n0\n8\n\n1\n1\n\n\n\nn\n"),
    ("residuals_negexp_any_slope", "s\nF\n1\n0\n1\n"),
    ("percent_spline", "r\n1\n0\n-100\n"),
    ("friedman_window25_no_stabilisation", "r\n1\n0\n-5\n9\n\n25\n0\n"),
    ("raw_average_arithmetic_no_tweaks", "r\n1\n0\n0\n1\n\n\n\nn\n"),
    ("negexp_neg_slope_threshold_0005", "r\n1\n0\n2\n\n\n\n1\n"),
    ("linear_any_slope_even_window", "r\n1\n0\n3\n\n50\n"),
    ("linear_neg_slope_percent_stabilisation", "r\n1\n0\n4\n\n\n-20\n"),
    ("horizontal_line_radial_growth_removed", "r\n1\n1\n6\n"),
    ("fixed_spline_own_threshold", "r\n1\n0\n100\n\n\n20\n3\n0.001\n"),
    ("median_spline_after_min_length", "r\n2\n150\n0\n9\n"),
    ("max_start_year", "r\n3\n1760\n"),
    ("min_start_year", "r\n4\n1740\n"),
    ("truncated_before_stiffness20", "r\n5\n1800\n0\n8\n20\n"),
    ("truncated_after", "r\n6\n1950\n"),
    ("common_period", "r\n7\n1850\n1980\n"),
    ("rcs", RCS),
    ("rcs_power_transformed_residuals", "s\nT\n1\n0\n-2\n"),
    ("rcs_pith_offsets", "r\n1\n0\n-2\n\nT\ncam10_pith.txt\n1\n0\n"),
    ("rcs_final_detrending", RCS + n(23) + "Y\n-50\n"),
    ("rcs_redo_friedman", REDO + "-5\n\n"),
    ("rcs_redo_lowess_percent", REDO + "-4\n-50\n"),
    ("rcs_redo_median_window", REDO + "-3\n11\n"),
    ("rcs_redo_age_spline", REDO + "-2\n30\n"),
    ("rcs_redo_negexp", REDO + "1\n"),
    ("rcs_redo_general_negexp", REDO + "3\n"),
    ("rcs_redo_hugershoff", REDO + "7\n"),
    ("rcs_redo_fixed_spline", REDO + "50\n"),
    ("rcs_redo_percent_spline", REDO + "-50\n"),
    ("rcs_redo_back_to_individual_negexp", REDO + "x\n1\n"),
    ("plots_saved", "r\n1\n0\n1\n" + n(5) + "s\n\n" * 100),
]

NUM = re.compile(r"[-+]?(?:\d+\.\d*|\.\d+|\d+)(?:[EeDd][-+]?\d+)?")


def run(binary, folder, inputs, answers):
    os.makedirs(folder)
    for src, name in inputs:
        shutil.copy(src, os.path.join(folder, name))
    with open(os.path.join(folder, "console.txt"), "wb") as out:
        p = subprocess.run([binary], cwd=folder, input=(answers + n(800)).encode(),
                           stdout=out, stderr=subprocess.STDOUT, timeout=600)
    return p.returncode


def last_unit(tok):
    m = re.match(r"[-+]?(\d*)(?:\.(\d*))?([EeDd][-+]?\d+)?$", tok)
    dec = len(m.group(2)) if m.group(2) is not None else 0
    exp = int(m.group(3)[1:]) if m.group(3) else 0
    return 10.0 ** (exp - dec)


def compare(a, b):
    """(text_same, [(units, old, new)]) for two texts."""
    ta, tb = NUM.split(a), NUM.split(b)
    na, nb = NUM.findall(a), NUM.findall(b)
    if ta != tb or len(na) != len(nb):
        return False, []
    diffs = []
    for x, y in zip(na, nb):
        if x == y:
            continue
        fx, fy = (float(v.replace("D", "E").replace("d", "e")) for v in (x, y))
        diffs.append((abs(fx - fy) / max(last_unit(x), last_unit(y)), y, x))
    return True, diffs


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    new, old = (os.path.abspath(p) for p in sys.argv[1:3])
    data = sys.argv[3] if len(sys.argv) > 3 else "/work/shared/data"
    cases = [(name, [(os.path.join(FIX, "cam10.rwl"), "cam10.rwl"),
                     (os.path.join(FIX, "cam10_pith.txt"), "cam10_pith.txt")], "cam10.rwl\n1\n" + ans)
             for name, ans in SWEEP]
    for f in ("ca533.rwl", "ca535.rwl", "nd013.rwl", "che417.rwl"):
        if os.path.exists(os.path.join(data, f)):
            cases.append((f + " defaults", [(os.path.join(data, f), f)], f + "\n1\nr\n"))
    bad = 0
    values = files = 0
    worst = (0.0, "", "", "")
    with tempfile.TemporaryDirectory() as tmp:
        for k, (name, inputs, answers) in enumerate(cases):
            dn, do = os.path.join(tmp, f"{k}n"), os.path.join(tmp, f"{k}o")
            sn, so = run(new, dn, inputs, answers), run(old, do, inputs, answers)
            if sn != so:
                print(f"{name}: exit status {sn} against {so}")
                bad += 1
            names = sorted(set(os.listdir(dn)) | set(os.listdir(do)))
            for f in names:
                if f.endswith(".ps"):
                    continue
                pa, pb = os.path.join(dn, f), os.path.join(do, f)
                if not (os.path.exists(pa) and os.path.exists(pb)):
                    print(f"{name}: {f} only in one run")
                    bad += 1
                    continue
                a = open(pa, encoding="latin-1").read()
                b = open(pb, encoding="latin-1").read()
                files += 1
                if a == b:
                    continue
                same, diffs = compare(a, b)
                if not same:
                    print(f"{name}: {f}: text differs beyond numbers")
                    bad += 1
                    continue
                big = max(diffs)
                values += len(diffs)
                print(f"{name}: {f}: {len(diffs)} values differ, largest {big[0]:.3g} units "
                      f"of the last digit ({big[1]} -> {big[2]})")
                if big[0] > worst[0]:
                    worst = (big[0], name + ": " + f, big[1], big[2])
                if big[0] > 1.0 + 1e-9:
                    bad += 1
            shutil.rmtree(dn)
            shutil.rmtree(do)
    print(f"{len(cases)} runs, {files} files compared: {values} values differ"
          + (f", the largest by {worst[0]:.3g} units of the last digit in {worst[1]}" if values else ""))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
