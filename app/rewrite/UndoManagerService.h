#pragma once

#include <QStringList>

namespace zq {

// The texts replaced by applied rewrites, newest last. Only the apply step writes it; nothing in
// the application undoes or redoes from it yet. Main thread only.
class UndoManagerService {
 public:
  static UndoManagerService& shared();

  QStringList undoStack;
  QStringList redoStack;

  // What an apply does before it writes: the replaced text goes on the undo stack and the redo
  // stack is emptied.
  void pushReplaced(const QString& text) {
    undoStack.append(text);
    redoStack.clear();
  }
};

}  // namespace zq
