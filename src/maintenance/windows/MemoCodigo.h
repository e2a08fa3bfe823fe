#pragma once
// The script memo of the algorithm editors: a code editor bound to one memo field, with
// line numbers, the highlighting of the scripts' keywords, undo and redo, and completion
// of the two routines a script may call. The text is stored, never run.

#include "data/windows/ControlDatos.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

namespace peln {

// The scripts' own keyword list on the Pascal lexer.
class LexerAlgoritmos : public QsciLexerPascal {
    Q_OBJECT
public:
    explicit LexerAlgoritmos(QObject* parent = nullptr);
    const char* keywords(int set) const override;
    const char* blockStart(int* style = nullptr) const override;
    const char* blockEnd(int* style = nullptr) const override;
};

class MemoCodigo : public QsciScintilla, public ControlDatos {
    Q_OBJECT
public:
    explicit MemoCodigo(QWidget* parent = nullptr);
    ClaseControl Clase() const override { return ClaseControl::Memo; }

    // The words completion offers and the call tip of each.
    static const QStringList& Completables();

protected:
    void MostrarValor() override;
    void EstadoCambiado() override;

private:
    bool m_mostrando = false;
};

} // namespace peln
