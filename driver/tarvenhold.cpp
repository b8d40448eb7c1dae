#include "driver/tarvenhold.h"

#include "common/rundata.h"
#include "driver/crnfiles.h"
#include "driver/engruns.h"
#include "driver/optdlg.h"
#include "driver/runopts.h"
#include "driver/runstart.h"
#include "driver/serproc.h"
#include "platform/console.h"

// The run data live for the whole run; the matrices are far too large for
// the stack.
void tarvenhold() {
  static SeriesData sd;
  static RunStart rs;
  static RunOptions op;
  static SegStats ss;
  static EngineRun er;
  runstart(sd, rs, op, ss);
  const char procopt = serproc(sd, rs);
  optdlg(sd, rs, op, ss, procopt);
  engruns(sd, rs, op, ss, er);
  crnfiles(sd, rs, op, er.res, er.wk);
}
