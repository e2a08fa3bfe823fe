#pragma once
// Spanish modal message dialogs: the Interaccion that the shell and every window
// supply (information, error, warning, a plain message, and Yes/No questions).

#include "data/Interaccion.h"

#include <memory>

class QProgressDialog;
class QWidget;

namespace peln {

class DialogosMensaje : public Interaccion {
public:
    explicit DialogosMensaje(QWidget* dueno = nullptr);
    ~DialogosMensaje() override;
    void FijarDueno(QWidget* dueno) { m_dueno = dueno; }

    bool Preguntar(const QString& texto, const QString& titulo = QString()) override;
    // A checklist: the text above, one checked box per question; "Cancelar" answers No to all.
    std::vector<bool> PreguntarVarias(
        const QString& texto, const QStringList& preguntas, const QString& titulo = QString()) override;
    void Informar(const QString& texto) override;
    void Error(const QString& texto) override;
    void Advertir(const QString& texto) override;
    void Mensaje(const QString& texto) override;
    // A modal box with the text and "Cancelar", open until FinEspera; false once "Cancelar" is pressed.
    bool Esperando(const QString& texto, int segundos) override;
    void FinEspera() override;
    // Esperando gives up only on "Cancelar".
    bool EsperaCanceladaPorElUsuario() const override;

    // The text as the dialog shows it: each line break of the messages (CR LF, LF CR, CR) one break.
    static QString TextoMostrado(const QString& texto);

private:
    QWidget* m_dueno;
    std::unique_ptr<QProgressDialog> m_espera;
};

} // namespace peln
