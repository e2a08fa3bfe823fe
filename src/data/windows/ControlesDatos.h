#pragma once
// The simple data-aware widgets: edit, numeric edit, date picker, memo, rich
// edit, combo with a fixed list, check box and label. Each shows one field of
// the current record and, where the user may change it, writes what he types
// into the record (starting an edit only when the data source allows auto-edit).

#include "ControlDatos.h"

#include <QCheckBox>
#include <QComboBox>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

class QCalendarWidget;

namespace peln {

class EditDatos : public QLineEdit, public ControlDatos {
    Q_OBJECT
public:
    explicit EditDatos(QWidget* parent = nullptr);
    ClaseControl Clase() const override { return ClaseControl::Edit; }
    // Pastes the clipboard, unless the result would not fit in the field: then the user is
    // told, and nothing is pasted (never a cut text). False when refused.
    bool Pegar();

protected:
    void MostrarValor() override;
    void EstadoCambiado() override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // The text shown for a value, and the value a typed text stands for.
    virtual QString TextoDe(const QVariant& valor) const;
    virtual QVariant ValorDe(const QString& texto) const;
    // What the user typed reaches the record.
    virtual void Escrito(const QString& texto);
};

// Numbers with the program's decimal separator; only numeric text can be typed. What is
// typed reaches the record as soon as it reads as a value of the field; while it does not
// ("e", "-", "1,5e400", a fraction in a whole-number field) the record holds the value the
// field had when it took the focus, never a prefix of the text. Such a text is refused when
// the field is left and by every save of the record, whoever asks for it, and the field
// goes back to that value: a number field never erases a value.
class EditNumerico : public EditDatos {
    Q_OBJECT
public:
    explicit EditNumerico(QWidget* parent = nullptr);
    // The number shown, or null when the text is empty or not a number.
    QVariant Numero() const;
    // The check every save runs: a text that is no value of the field is refused, and the
    // field and the record go back to the value held when the field took the focus. Empty
    // when accepted; otherwise the reason.
    QString Comprobar();
    // Comprobar, telling the user why; false when it refused.
    bool Terminar();

protected:
    QString TextoDe(const QVariant& valor) const override;
    QVariant ValorDe(const QString& texto) const override;
    void Escrito(const QString& texto) override;
    void MostrarValor() override;
    void EstadoCambiado() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // The value the text stands for in the bound field; false, with the reason, when none.
    bool leer(const QString& texto, QVariant& valor, QString& error) const;

    QVariant m_alEntrar; // the value when the field took the focus: what a refused text returns to
    QPointer<DataSet> m_comprobado; // the data set whose saves run the check
};

// A date, typed or picked from a calendar: shown as the regional setting writes dates
// ("15/dic/2026"); typed as day/month/year with the month as a number or a name
// ("15/12/2026", "15/dic/2026"). An empty field is a null date. What is typed reaches the
// record while the whole text reads as a date; while it does not ("15/12/202", "15/12/20266")
// the record holds the date the field had when it took the focus, never a prefix of the text.
// Such a text is refused with a message when the field is left and by every save of the
// record, whoever asks for it, and the field shows that date again.
class SelectorFecha : public QLineEdit, public ControlDatos {
    Q_OBJECT
public:
    explicit SelectorFecha(QWidget* parent = nullptr);
    ClaseControl Clase() const override { return ClaseControl::Fecha; }
    // The date shown; invalid while the field is empty.
    QDate date() const;
    // Shows the date and, when bound and editable, writes it as a user's pick does.
    void setDate(const QDate& fecha);
    bool EsNula() const { return !date().isValid(); }
    // The calendar pop-up: it opens on the field's date, or on today's month when empty.
    QCalendarWidget* Calendario() const { return m_calendario; }
    void AbrirCalendario();
    // The check every save runs: a text that is no date is refused, and the field and the
    // record go back to the date held when the field took the focus. Empty when accepted;
    // otherwise the reason.
    QString Comprobar();

protected:
    void MostrarValor() override;
    void EstadoCambiado() override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void escribirTexto(bool alTerminar);

    QVariant m_alEntrar; // the stored date when the user started typing: what a refused text returns to
    QPointer<DataSet> m_comprobado; // the data set whose saves run the check

    QCalendarWidget* m_calendario;
    QAction* m_boton;
    bool m_mostrando = false;
};

class MemoDatos : public QPlainTextEdit, public ControlDatos {
    Q_OBJECT
public:
    explicit MemoDatos(QWidget* parent = nullptr);
    ClaseControl Clase() const override { return ClaseControl::Memo; }

protected:
    void MostrarValor() override;
    void EstadoCambiado() override;

private:
    bool m_mostrando = false;
};

// Formatted text, stored as HTML; a plain text already stored shows as it is.
class TextoEnriquecidoDatos : public QTextEdit, public ControlDatos {
    Q_OBJECT
public:
    explicit TextoEnriquecidoDatos(QWidget* parent = nullptr);
    ClaseControl Clase() const override { return ClaseControl::TextoEnriquecido; }

protected:
    void MostrarValor() override;
    void EstadoCambiado() override;

private:
    bool m_mostrando = false;
};

// A fixed list of choices, each a text shown and the value stored.
class ComboDatos : public QComboBox, public ControlDatos {
    Q_OBJECT
public:
    explicit ComboDatos(QWidget* parent = nullptr);
    ClaseControl Clase() const override { return ClaseControl::Combo; }
    void AgregarOpcion(const QString& texto, const QVariant& valor);

protected:
    void MostrarValor() override;
};

// Checked stores 1, unchecked 0 (a Boolean column reads them as true and false).
class CasillaDatos : public QCheckBox, public ControlDatos {
    Q_OBJECT
public:
    explicit CasillaDatos(const QString& texto = QString(), QWidget* parent = nullptr);
    ClaseControl Clase() const override { return ClaseControl::Casilla; }

protected:
    void MostrarValor() override;
};

class EtiquetaDatos : public QLabel, public ControlDatos {
    Q_OBJECT
public:
    explicit EtiquetaDatos(QWidget* parent = nullptr);
    ClaseControl Clase() const override { return ClaseControl::Etiqueta; }

protected:
    void MostrarValor() override;
};

} // namespace peln
