// What a list's row drives (the lists to its right, a picture, the buttons that act on
// the row) follows the row whatever moved it: the arrow, page, Home and End keys, the
// list's own type-ahead, a click or a drag, a row the program selected or took away.
// The answer is posted, so the changes of one turn of the event loop are answered once:
// the current row and the selection moving together, a row taken away and the next one
// selected, the repeats of a key that came in while a slow answer ran. While the
// keyboard repeats a key held down, the answer waits for the key's release.
#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;

class RowFollower : public QObject {
 public:
  // Follows `view` (its parent) from now on; `answer` brings what the row drives in line
  // with the list's selected row.
  RowFollower(QAbstractItemView* view, std::function<void()> answer);

  // What the row drives was just brought in line by the program itself: a change still
  // waiting is not answered again.
  void settle();
  // A change still waiting is answered now: before the program acts on the row.
  void flush();
  bool waiting() const { return waiting_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void changed();
  void post();
  void answerPosted();

  std::function<void()> answer_;
  bool waiting_ = false;  // a change not answered yet
  bool posted_ = false;   // an answer is on its way through the event queue
  bool keyHeld_ = false;  // the keyboard repeats a key held down
};
