#pragma once
// Counts the rows of each key the way a key compares in the tables that keep codes: case and
// surrounding blanks aside, an empty part as empty. Both the check before a distribution and the
// upgrade that merges repeated rows count with it, so they agree on what "the same key" is.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <utility>
#include <vector>

namespace peln {

class ConteoClaves {
public:
    // Counts one row's key (its parts in key order); gives how many rows of that key have been
    // counted, this one included. The key's text is the one of the first row counted.
    int Contar(const std::vector<QVariant>& partes)
    {
        QStringList clave, texto;
        for (const QVariant& v : partes) {
            const QString t = v.toString().trimmed();
            clave << t.toCaseFolded();
            texto << t;
        }
        auto& x = m_veces[clave.join(QChar(0x1f))];
        if (++x.second == 1)
            x.first = texto.join(QStringLiteral(" / "));
        return x.second;
    }

    // The keys counted more than once, in key order: their text ("a / b") and their rows.
    std::vector<std::pair<QString, int>> Repetidas() const
    {
        std::vector<std::pair<QString, int>> r;
        for (const auto& [clave, x] : m_veces)
            if (x.second > 1)
                r.push_back(x);
        return r;
    }

private:
    std::map<QString, std::pair<QString, int>> m_veces; // by folded key: its text, its rows
};

} // namespace peln
