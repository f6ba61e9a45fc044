#include "ui/export_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <string_view>
#include <thread>
#include <utility>

#include "io/atomic_write.h"
#include "ui/platform.h"

namespace torvelin::ui {

QString LoopMeasureText(const LoopMeasure& measure) {
  const QString frames =
      QCoreApplication::translate("ExportRunner", "Frames: %1. ").arg(measure.frames);
  if (measure.OneShot()) {
    if (measure.EndsBlack()) {
      return frames + QCoreApplication::translate("ExportRunner", "The last frame is black.");
    }
    return frames +
           QCoreApplication::translate(
               "ExportRunner", "Not cooled to black: the last frame still holds heat %1 of 255.")
               .arg(measure.lastFrameHeat);
  }
  QString text =
      frames +
      QCoreApplication::translate("ExportRunner", "Loop jump: %1").arg(measure.jump, 0, 'f', 2);
  // The verdict comes from the measure; the threshold is only quoted here.
  if (measure.jumpShows) {
    text += QCoreApplication::translate("ExportRunner", " (visible: above %1)")
                .arg(kVisibleLoopJump, 0, 'f', 1);
  }
  return text;
}

namespace {

// The files written, the loop's measure, and how to close a loop that has
// a seam.
QString WrittenNote(const QStringList& written, const QString& measure, bool seamless) {
  QString note =
      QCoreApplication::translate("ExportRunner", "Export: files written: %1").arg(written.size());
  constexpr int kListed = 4;
  // With six files, four are named and the ellipsis stands for the other two, while the count
  // above still says 6.
  for (int i = 0; i < written.size() && i < kListed; ++i) note += QStringLiteral("\n") + written[i];
  if (written.size() > kListed) note += QStringLiteral("\n…");
  note += QStringLiteral("\n") + measure;
  if (!seamless) {
    note += QStringLiteral("\n\n") +
            QCoreApplication::translate(
                "ExportRunner",
                "The cycle does not close without a seam: it starts from heat another cycle left. "
                "For an exact loop, tick “Full clear” or choose another cycle.");
  }
  return note;
}

}  // namespace

ExportRunner::ExportRunner(QWidget* owner)
    : owner_(owner), watch_([this](ExportJob& job) { ShowProgress(job); }) {}

ExportReport ExportRunner::Run(const ExportOrder& order, const CycleFrames& cycle,
                               const QString& outputName) {
  const std::filesystem::path output = ToFilesystemPath(outputName);
  auto job = std::make_shared<ExportJob>();
  job_ = job;
  // The worker renders, encodes and writes: only it holds the frames, and
  // the window keeps animating meanwhile.
  std::thread worker([job, order, cycle, output] {
    job->started.wait(false);
    try {
      const ProgressReport report = [&job](std::string_view, int64_t done, int64_t total) {
        job->done = done;
        job->total = std::max<int64_t>(total, 1);
        return !job->cancelled;
      };
      const LoopMeasure measure = MeasureLoop(cycle, order.setup.loop, order.settings.wrapX);
      job->seamless = measure.seamless;
      job->measure = LoopMeasureText(measure);
      const ExportPlan plan = PlanExport(cycle, order.setup.options, output, report);
      WriteFilesAtomically(plan.contents);
      job->files = plan.files;
    } catch (...) {
      job->error = std::current_exception();
    }
    job->finished = true;
  });
  watch_(*job);
  worker.join();
  job_.reset();

  QStringList written;
  try {
    if (job->error) std::rethrow_exception(job->error);
    for (const ExportedFile& file : job->files) {
      written << QDir::toNativeSeparators(QFile::decodeName(file.path.string().c_str()));
    }
  } catch (const WorkCancelled&) {
    return {.failed = false,
            .text = QCoreApplication::translate("ExportRunner",
                                                "Export cancelled: no files were written."),
            .detail = {}};
  } catch (const std::exception& error) {
    return {
        .failed = true,
        .text = QCoreApplication::translate("ExportRunner",
                                            "Export failed, no files were written: “%1”. Check the "
                                            "folder and the export settings, then export again.")
                    .arg(QDir::toNativeSeparators(outputName)),
        .detail = QString::fromUtf8(error.what())};
  }
  return {.failed = false, .text = WrittenNote(written, job->measure, job->seamless), .detail = {}};
}

// Only raises a flag, which the worker notices at its next progress report. Without a running job
// it does nothing.
void ExportRunner::Cancel() {
  if (job_) job_->cancelled = true;
}

void ExportRunner::ShowProgress(ExportJob& job) {
  // A local event loop keeps the window animating and answering while the
  // worker runs; the dialog appears only for work that takes a while.
  constexpr int kSteps = 1000;
  QProgressDialog progress(QCoreApplication::translate("ExportRunner", "Export…"),
                           QCoreApplication::translate("ExportRunner", "Cancel"), 0, kSteps,
                           owner_);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(progressDelayMs_);
  // Shown until the worker has put the last file in place, not only
  // until the encoding reaches its end.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  bool placing = false;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (job.finished) {
      loop.quit();
      return;
    }
    if (progress.wasCanceled()) job.cancelled = true;
    const int value = static_cast<int>(kSteps * job.done / job.total);
    // The last step is the files put in place: shown once they are.
    progress.setValue(std::min(value, kSteps - 1));
    if (value >= kSteps && !placing) {
      placing = true;
      progress.setLabelText(
          QCoreApplication::translate("ExportRunner", "Putting the files in place…"));
      for (QPushButton* cancel : progress.findChildren<QPushButton*>()) cancel->setEnabled(false);
    }
  });
  poll.start(30);
  job.Start();
  loop.exec();
}

}  // namespace torvelin::ui
