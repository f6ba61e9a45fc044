/*
 * Renders the cycle from the order's own copies, never the live animation, then overrides its rate
 * only where the setup names one.
 */
#include "session/export_setup.h"

#include "render/palette.h"

namespace torvelin {

CycleFrames RenderExportCycle(const ExportOrder& order, const ProgressReport& progress) {
  CycleFrames cycle = RenderCycleFrames(order.settings, MakePalette(order.palette),
                                        order.setup.cycle, order.setup.loop, progress);
  if (order.setup.framesPerSecond) cycle.framesPerSecond = *order.setup.framesPerSecond;
  return cycle;
}

}  // namespace torvelin
