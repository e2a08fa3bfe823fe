#pragma once
// Scripted answers for core code that asks questions: the test queues the
// answers, and reads back every text the code showed.

#include "data/Interaccion.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace peln::prueba {

class InteraccionGuionada : public Interaccion {
public:
    // Answers to the next questions, in order; when none is left, `porDefecto`.
    void Responder(bool respuesta) { m_respuestas.push_back(respuesta); }
    bool porDefecto = false;

    bool Preguntar(const QString& texto, const QString& titulo = QString()) override
    {
        preguntas << texto;
        titulos << titulo;
        if (m_respuestas.empty())
            return porDefecto;
        const bool r = m_respuestas.front();
        m_respuestas.pop_front();
        return r;
    }
    // A checklist of questions is one dialog: one entry of `listas` (its text in `textosListas`);
    // its questions take the queued answers in order.
    std::vector<bool> PreguntarVarias(const QString& texto, const QStringList& qs, const QString& titulo) override
    {
        listas.push_back(qs);
        textosListas << texto;
        titulos << titulo;
        std::vector<bool> r;
        for (int i = 0; i < qs.size(); ++i) {
            if (m_respuestas.empty()) {
                r.push_back(porDefecto);
                continue;
            }
            r.push_back(m_respuestas.front());
            m_respuestas.pop_front();
        }
        return r;
    }
    void Informar(const QString& texto) override { avisos << texto; }
    void Error(const QString& texto) override { errores << texto; }
    void Advertir(const QString& texto) override { advertencias << texto; }
    void Mensaje(const QString& texto) override { mensajes << texto; }

    QStringList preguntas, titulos, avisos, errores, advertencias, mensajes, textosListas;
    std::vector<QStringList> listas;

private:
    std::deque<bool> m_respuestas;
};

} // namespace peln::prueba
