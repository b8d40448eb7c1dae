// The engine fixture with what the tests of the iterations and the final
// stage add: a report file, the call's arguments held by reference and the
// spans a loaded set gives.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

struct SfRig : EngineTest {
  TextFile rpt;
  std::optional<KorvaneArgs> ka;

  // The arguments of one engine call, held so that a phase can take them by reference.
  KorvaneArgs& a() {
    ka.emplace(args());
    return *ka;
  }
  void open_report() {
    ASSERT_TRUE(file_open_write(rpt, "rpt.txt"));
    op.rpt = &rpt;
  }
  std::vector<std::string> report() {
    file_close(rpt);
    return scratch.lines("rpt.txt");
  }
  // The spans of the loaded set as the set-up derives them; base name "site".
  void spans() {
    const int nser = sd->nser;
    es->f0 = sd->iyrtab(nser + 1, 1);
    es->lastyr = sd->iyrtab(nser + 1, 2);
    es->nspan = es->lastyr - es->f0 + 1;
    for (int i = 1; i <= nser; ++i) {
      es->n[i - 1] = sd->iyrtab(i, 2) - sd->iyrtab(i, 1) + 1;
      es->off[i - 1] = sd->iyrtab(i, 1) - es->f0;
    }
    es->lbase = 4;
  }
};
