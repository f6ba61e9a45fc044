#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "export/cycle_render.h"
#include "export/exporter.h"
#include "session/export_setup.h"
#include "session/loop_measure.h"
#include "ui/export_dialog.h"

class QWidget;

namespace torvelin::ui {

// An export running on a worker thread: how far it has come, and whether the
// user stopped it. The window reads it while the worker fills it.
struct ExportJob {
  // The worker waits for this, so the watcher is in place before work starts.
  std::atomic<bool> started{false};
  std::atomic<int64_t> done{0};
  std::atomic<int64_t> total{1};
  std::atomic<bool> cancelled{false};
  std::atomic<bool> finished{false};
  // Written by the worker before `finished`, read after it.
  std::vector<ExportedFile> files;
  bool seamless = true;
  QString measure;
  std::exception_ptr error;

  void Start() {
    started = true;
    started.notify_one();
  }
};

// "Frames: 16. Loop jump: 1.12": the frame count and loop jump of an
// exported cycle, or whether a one-shot ends black.
QString LoopMeasureText(const LoopMeasure& measure);

// What the user is told once an export has ended: the files written, that
// nothing was written after a cancel, or the failure, whose `detail` is the
// library's own reason.
struct ExportReport {
  bool failed = false;
  QString text;
  QString detail;
};

// Runs one export at a time. The cycle is encoded and written on a worker
// thread from a copy of it, so the animation on show goes on; nothing is
// written until the work is done and not cancelled. The progress and its
// Cancel stay until the last file is in place; once every file is encoded
// only putting them in place is left, which cannot be cancelled.
class ExportRunner {
 public:
  // Starts a job (ExportJob::Start), then waits, showing progress, until it
  // has finished; may cancel it.
  using Watcher = std::function<void(ExportJob& job)>;

  // The progress dialog is window-modal over `owner`.
  explicit ExportRunner(QWidget* owner);
  // The default watcher refers to this runner.
  ExportRunner(const ExportRunner&) = delete;
  ExportRunner& operator=(const ExportRunner&) = delete;

  // Tests watch the job themselves.
  void SetWatcher(Watcher watcher) { watch_ = std::move(watcher); }
  bool Running() const { return job_ != nullptr; }
  // Every file is encoded and only putting them in place is left, which
  // cannot be cancelled.
  bool Placing() const { return job_ != nullptr && job_->done >= job_->total; }
  // Exports `cycle`, rendered for `order` (a copy is taken), as the order's
  // options say into `outputName` (the picture, or the pattern of numbered
  // frames) and the files beside it; returns once the job has ended and
  // every file is in place. Not while Running().
  ExportReport Run(const ExportOrder& order, const CycleFrames& cycle, const QString& outputName);
  // How long an export runs before its progress shows, in milliseconds.
  void SetProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }
  // Stops a running export; it then writes nothing.
  void Cancel();
  // The default watcher: starts the job and shows its progress over the
  // owner until it has finished.
  void ShowProgress(ExportJob& job);

 private:
  QWidget* owner_;
  int progressDelayMs_ = 500;
  Watcher watch_;
  std::shared_ptr<ExportJob> job_;
};

}  // namespace torvelin::ui
