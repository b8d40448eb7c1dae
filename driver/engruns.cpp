#include "driver/engruns.h"

#include "chronology/slpt1.h"
#include "driver/optdlg.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

// The constant's line, "(?): " then the value in columns 63-70.
constexpr const char* addcon_fmt =
    "(1x,'CONSTANT ADDED TO ALL MEASUREMENTS TO AID CONVERGENCE(?): ',t63,f8.3)";
constexpr const char* pmean_fmt =
    "(1x,'THE MEAN ADAPTIVE POWER TRANSFORM POWER APPLIED IS: ',t63,f8.3)";

// The options of one call as the engine takes them: the dialogue's choices,
// the data-file name, the report file, this call's constant and curve limits.
KorvaneOpts korvane_opts(RunStart& rs, const RunOptions& op, float addcon, const float* crvmin) {
  return KorvaneOpts{.alpha = op.alpha,
                     .imean = op.imean,
                     .crefit = op.crefit,
                     .crescl = op.crescl,
                     .cdspl = op.cdspl,
                     .convtst = op.convtst,
                     .nw = op.nw,
                     .datfil = rs.datfil,
                     .ircs = op.ircs,
                     .iparm = op.iparm,
                     .cmean1 = op.cmean1,
                     .cmedian = op.cmedian,
                     .crvmin = crvmin,
                     .ctweak = op.ctweak,
                     .iresid = op.iresid,
                     .iptran = op.iptran,
                     .addcon = addcon,
                     .istart = op.istart,
                     .inonincr = op.inonincr,
                     .rpt = &rs.rpt};
}

}  // namespace

float engprep(SeriesData& sd, RunStart& rs, const RunOptions& op, float* crvmin) {
  const float addcon = static_cast<float>(op.nrestart) * 0.1f;
  for (int i = 1; i <= sd.nser; ++i) {
    const int n = sd.iyrtab(i, 2) - sd.iyrtab(i, 1) + 1;
    const float* save = sd.rwsave.col(i);
    float* rw = sd.rwmat.col(i);
    for (int j = 0; j < n; ++j) rw[j] = save[j] + addcon;
    crvmin[i - 1] = 0.02f;
  }

  const bool first = op.nrestart == 0;  // first call, or the first after a redo
  float pmean = 0;
  if (op.iptran == 1) {
    if (first) {
      file_write_line(rs.rpt, "");
      file_write_line(rs.rpt, " THE SERIES HAVE HAD ADAPTIVE POWER TRANSFORMATIONS APPLIED");
    }
    slpt1(maxyrs, maxser, sd.rwmat, sd.iyrtab, sd.nser, pmean, op.nrestart);
  }

  if (first) {
    con_line("");
    file_write_line(rs.rpt, "");
  }
  con_write(addcon_fmt, {addcon});
  file_write(rs.rpt, addcon_fmt, {addcon});
  if (op.iptran == 1) file_write(rs.rpt, pmean_fmt, {pmean});
  if (first) {
    con_line("");
    con_line(" OKAY, LET US BEGIN:");
  }

  for (int i = 1; i <= sd.nser; ++i) sd.iyrtab(i, 3) = sd.iyrtab(i, 2);
  return addcon;
}

EngNext engnext(const RunOptions& op) {
  if (op.iredo != 0) return eng_redo;
  if (op.nrestart >= 1 && op.nrestart <= 10) return eng_restart;
  return eng_done;
}

void engruns(SeriesData& sd, RunStart& rs, RunOptions& op, SegStats& ss, EngineRun& er) {
  KorvaneInOut io;
  int ioptsv = op.iopt;
  for (;;) {
    const float addcon = engprep(sd, rs, op, er.crvmin.data());
    // The engine rewrites the option (0 becomes 6, fall-backs) and a restart
    // call is made with the option as the previous call left it. The copy
    // restored after the last call is taken before the first call after the
    // dialogue (the first call and every redo call), so the files keep the
    // wording of the option as chosen.
    if (op.nrestart == 0) ioptsv = op.iopt;
    io.iopt = op.iopt;
    io.istab = op.istab;
    io.iredo = op.iredo;
    io.nrestart = op.nrestart;
    korvane(sd, korvane_opts(rs, op, addcon, er.crvmin.data()), io, er.res, er.wk, er.es);
    op.iopt = io.iopt;
    op.istab = io.istab;  // the stabilisation dialogue's last choice carries over
    op.iredo = io.iredo;
    op.nrestart = io.nrestart;
    switch (engnext(op)) {
      case eng_redo:
        op.nrestart = 0;
        op.iopt = -2;
        optredo(sd, rs, op, ss);
        break;
      case eng_restart:
        break;
      case eng_done:
        op.iopt = ioptsv;
        return;
    }
  }
}
