#pragma once
// How core code asks the user something or tells him something, without a
// window: the shell supplies message dialogs, tests supply a script.

#include <QString>
#include <QStringList>
#include <vector>

namespace peln {

class Interaccion {
public:
    virtual ~Interaccion() = default;
    // A Yes/No question; true for Yes.
    virtual bool Preguntar(const QString& texto, const QString& titulo = QString()) = 0;
    // Several Yes/No questions in one dialog, each answered on its own (a checklist under `texto`);
    // one answer per question, in order. Without a checklist, each question is asked in turn.
    virtual std::vector<bool> PreguntarVarias(
        const QString& texto, const QStringList& preguntas, const QString& titulo = QString())
    {
        Q_UNUSED(texto);
        std::vector<bool> r;
        for (const QString& p : preguntas)
            r.push_back(Preguntar(p, titulo));
        return r;
    }
    // A notice with OK.
    virtual void Informar(const QString& texto) = 0;
    // An error with OK (refused deletions, modules not loaded).
    virtual void Error(const QString& texto) = 0;
    // A warning with OK (a report asked for a scenario that is not computed).
    virtual void Advertir(const QString& texto) { Informar(texto); }
    // A plain message box, without icon.
    virtual void Mensaje(const QString& texto) { Informar(texto); }
    // A long operation waits its turn behind another session's write (an embedded database takes one
    // writer at a time): called about four times a second with the text to show and the seconds
    // waited; true goes on waiting, false gives up before anything is changed. Without a window to
    // show it, the wait ends after 5 seconds, as a save's does.
    virtual bool Esperando(const QString& texto, int segundos)
    {
        Q_UNUSED(texto);
        return segundos < 5;
    }
    // True when a false from Esperando is the user's own choice (the wait box's "Cancelar"), not
    // the end of a bounded wait.
    virtual bool EsperaCanceladaPorElUsuario() const { return false; }
    // The wait shown by Esperando is over, either way.
    virtual void FinEspera() { }
};

} // namespace peln
