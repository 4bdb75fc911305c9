/*
 * Detaches the look-and-feel before the editor's base classes are destroyed.
 */
#include "editor/AmbyControlEditor.h"

AmbyControlEditor::~AmbyControlEditor()
{
    setLookAndFeel (nullptr);
}
