/*
 * Implements the simple controls over ControlDatos: each turns the stored value into its widget's
 * state in MostrarValor and hooks the widget's user-change signal to Escribir when bound, or to
 * EscritoSinLigar when not. EditDatos passes text through TextoDe and ValorDe, which EditNumerico
 * overrides. The numeric edit and the date field keep m_alEntrar, the value a refused text returns
 * to, and hook Comprobar into the data set's saves through ComprobarAlGrabar. The m_mostrando
 * flags in the date, memo and rich edits keep the controls' own display changes from being written
 * back.
 */
#include "ControlesDatos.h"

#include "Numerico.h"

#include "data/Error.h"
#include "data/Regional.h"

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace peln {

namespace {

// How a stored value reads in an edit or a label.
QString textoPara(const QVariant& v, const DefinicionCampo* d)
{
    // A null value, or a field the control cannot find, reads as plain text.
    if (v.isNull() || !d)
        return valores::ComoTexto(v);
    switch (d->tipo) {
    case Tipo::Real:
    case Tipo::Moneda:
        return TextoParaEditar(v, d);
    case Tipo::Fecha:
        return TextoFecha(valores::ComoFecha(v));
    case Tipo::FechaHora:
        return TextoFechaHora(valores::ComoFechaHora(v));
    default:
        return valores::ComoTexto(v);
    }
}

// Every save of the record the field is bound to runs the field's check first, whatever
// asks for it (Guardar, a move, a refresh, the close question, another window).
// `comprobado` keeps the data set already asked, so each is asked once.
template <class Control> void ComprobarAlGrabar(Control* control, QPointer<DataSet>& comprobado)
{
    DataSet* ds = control->dataSet();
    // The check is registered once per data set; a rebind to a different data set registers again.
    if (!ds || ds == comprobado)
        return;
    comprobado = ds;
    // The callback can outlive a rebind, so it checks only while the control is still bound to ds,
    // and reports a refusal as ErrorUsuario carrying the control's reason.
    ds->AntesDeGrabar(control, [control, ds] {
        if (control->dataSet() != ds)
            return;
        if (const QString error = control->Comprobar(); !error.isEmpty())
            throw ErrorUsuario(error);
    });
}

} // namespace

// ---- edit

EditDatos::EditDatos(QWidget* parent)
    : QLineEdit(parent)
    , ControlDatos(this)
{
    // textEdited fires for user edits only, so the setText in MostrarValor does not write back.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (dataSource())
            Escrito(t);
        else
            EscritoSinLigar();
    });
}

void EditDatos::Escrito(const QString& texto)
{
    Escribir(ValorDe(texto));
}

bool EditDatos::Pegar()
{
    const QString pegado = QGuiApplication::clipboard()->text();
    // Resulting length: current text minus the selection the paste replaces plus the clipboard.
    // Example: 8 characters with 3 selected and a 10-character clipboard give 15; with maxLength
    // 10 the paste is refused.
    const qsizetype largo = text().size() - selectedText().size() + pegado.size();
    if (largo > maxLength()) {
        const DefinicionCampo* d = Definicion();
        if (AlError)
            AlError(QStringLiteral("Lo pegado no cabe en el campo \"%1\": quedaría de %2 caracteres y el campo admite "
                                   "%3. No se pegó nada.")
                        .arg(d ? d->Etiqueta() : objectName())
                        .arg(largo)
                        .arg(maxLength()));
        return false;
    }
    paste();
    return true;
}

void EditDatos::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+V on an editable field goes through Pegar for the length check; a read-only field keeps
    // the standard handling.
    if (e->matches(QKeySequence::Paste) && !isReadOnly()) {
        Pegar();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void EditDatos::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    // The standard menu's paste action is rewired so that pasting from the menu also passes the
    // length check.
    for (QAction* a : menu->actions())
        if (a->objectName() == u"edit-paste") {
            a->disconnect();
            connect(a, &QAction::triggered, this, [this] { Pegar(); });
        }
    // The menu is deleted when it closes; popup does not block.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

QString EditDatos::TextoDe(const QVariant& valor) const
{
    return textoPara(valor, Definicion());
}

QVariant EditDatos::ValorDe(const QString& texto) const
{
    const DefinicionCampo* d = Definicion();
    // In real and money fields a text that parses is stored as a double, and anything else as the
    // text typed.
    if (d && (d->tipo == Tipo::Real || d->tipo == Tipo::Moneda)) {
        bool ok = false;
        const double x = TextoANumero(texto, &ok);
        return ok ? QVariant(x) : QVariant(texto);
    }
    return texto;
}

void EditDatos::MostrarValor()
{
    const QString t = TextoDe(Valor());
    // Set only when different, so a refresh that brings the same text keeps the cursor and the
    // selection.
    if (t != text())
        setText(t);
}

void EditDatos::EstadoCambiado()
{
    setReadOnly(!Editable());
    const DefinicionCampo* d = Definicion();
    // Text fields with a size cap the length at that size; every other field gets 32767.
    setMaxLength(d && d->tipo == Tipo::Texto && d->tam > 0 ? d->tam : 32767);
}

// ---- numeric edit

EditNumerico::EditNumerico(QWidget* parent)
    : EditDatos(parent)
{
    // The regional separator is escaped for the pattern; the validator accepts partial numbers
    // such as "-", "1," or "1e" so they can be typed on the way to a full one.
    const QString d = QRegularExpression::escape(QString(SeparadorDecimal()));
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[+-]?\\d*([%1.,]\\d*)?([eE][+-]?\\d*)?$").arg(d)), this));
    setAlignment(Qt::AlignRight);
}

QVariant EditNumerico::Numero() const
{
    return ValorDe(text());
}

QString EditNumerico::TextoDe(const QVariant& valor) const
{
    return valor.isNull() ? QString() : TextoParaEditar(valor, Definicion());
}

QVariant EditNumerico::ValorDe(const QString& texto) const
{
    // Half-typed numbers ("1,", "-") leave the field empty until they read as one.
    bool ok = false;
    const double x = TextoANumero(texto, &ok);
    return ok ? QVariant(x) : QVariant();
}

bool EditNumerico::leer(const QString& texto, QVariant& valor, QString& error) const
{
    const DefinicionCampo* d = Definicion();
    if (!d) {
        valor = ValorDe(texto);
        return true;
    }
    try {
        // ParaCampo converts by the field's definition and throws ErrorUsuario when the text is no
        // value of it; its text becomes the reason.
        valor = valores::ParaCampo(*d, texto);
        return true;
    } catch (const ErrorUsuario& e) {
        error = e.texto();
        return false;
    }
}

void EditNumerico::Escrito(const QString& texto)
{
    // A text that is not a value of the field ("1,5e40" on the way to "1,5e400") never leaves
    // a prefix in the record: the record holds the value the field had when it took the focus
    // (and is in edit, as any typing puts it), and a save refuses the text.
    QVariant valor;
    QString error;
    // Example: the field held 3 on focus; "1,5e" is no value, so the record gets 3; "1,5e2" then
    // writes 150.
    Escribir(leer(texto, valor, error) ? valor : m_alEntrar);
}

QString EditNumerico::Comprobar()
{
    if (!dataSource() || isReadOnly())
        return {};
    QVariant valor;
    QString error;
    // Accepted: the record's current value becomes the new value to return to.
    if (leer(text(), valor, error)) {
        m_alEntrar = Valor();
        return {};
    }
    // Refused: the record is rewritten only when it differs, then the field shows the stored value
    // again.
    if (Valor() != m_alEntrar)
        Escribir(m_alEntrar);
    MostrarValor();
    return error;
}

bool EditNumerico::Terminar()
{
    const QString error = Comprobar();
    if (!error.isEmpty() && AlError)
        AlError(error);
    return error.isEmpty();
}

void EditNumerico::EstadoCambiado()
{
    EditDatos::EstadoCambiado();
    // The save check is hooked on each state change, but only once per data set.
    ComprobarAlGrabar(this, m_comprobado);
}

void EditNumerico::MostrarValor()
{
    // Shown from the record (another record, a cancel, a re-read): that is what a refused text returns to.
    m_alEntrar = Valor();
    EditDatos::MostrarValor();
}

void EditNumerico::focusInEvent(QFocusEvent* e)
{
    // The value to return to is taken as the user enters the field.
    m_alEntrar = Valor();
    EditDatos::focusInEvent(e);
}

void EditNumerico::focusOutEvent(QFocusEvent* e)
{
    // Focus lost to a pop-up such as the context menu leaves the text unchecked.
    if (e->reason() != Qt::PopupFocusReason)
        Terminar();
    EditDatos::focusOutEvent(e);
}

// ---- date field

SelectorFecha::SelectorFecha(QWidget* parent)
    : QLineEdit(parent)
    , ControlDatos(this)
    , m_calendario(new QCalendarWidget(this))
{
    m_calendario->setWindowFlags(Qt::Popup);
    m_calendario->setGridVisible(true);
    m_calendario->setLocale(LocaleRegional());
    m_calendario->hide();
    m_boton = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    m_boton->setToolTip(QStringLiteral("Elegir la fecha en el calendario (Alt+Abajo)"));
    setPlaceholderText(QStringLiteral("dd/mmm/aaaa"));
    setToolTip(QStringLiteral("Escriba la fecha como día/mes/año: 15/dic/2026 o 15/12/2026."));
    connect(m_boton, &QAction::triggered, this, &SelectorFecha::AbrirCalendario);
    // Picking a date, by Enter, double-click or a click, closes the pop-up, returns focus to the
    // field and writes only when editable.
    connect(m_calendario, &QCalendarWidget::activated, this, [this](const QDate& f) {
        m_calendario->hide();
        setFocus();
        if (!isReadOnly())
            setDate(f);
    });
    connect(m_calendario, &QCalendarWidget::clicked, this, [this](const QDate& f) {
        m_calendario->hide();
        setFocus();
        if (!isReadOnly())
            setDate(f);
    });
    // What is typed reaches the record as soon as it reads as a date, so a save while
    // the field still has the focus keeps it.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!dataSource())
            EscritoSinLigar();
        escribirTexto(false);
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { escribirTexto(true); });
}

QDate SelectorFecha::date() const
{
    return LeerFecha(text());
}

void SelectorFecha::setDate(const QDate& fecha)
{
    // m_mostrando makes escribirTexto ignore the display change; the write follows directly, and
    // an invalid date writes null.
    m_mostrando = true;
    setText(TextoFecha(fecha));
    m_mostrando = false;
    if (dataSource())
        Escribir(fecha.isValid() ? QVariant(fecha) : QVariant());
}

void SelectorFecha::escribirTexto(bool alTerminar)
{
    if (m_mostrando || !dataSource() || isReadOnly())
        return;
    const QString t = text().trimmed();
    const QDate f = LeerFecha(t);
    if (!alTerminar) {
        // Typing: the record holds the date of the whole text, or the one held before the typing
        // while the text is no date yet (or no more).
        const QVariant valor = t.isEmpty() ? QVariant() : f.isValid() ? QVariant(f) : m_alEntrar;
        // A write happens only when the date or its nullness changes. Example: stored 01/01/2020,
        // typing "15/12/202" keeps writing that held date back rather than a partial one.
        if (valores::ComoFecha(Valor()) != valores::ComoFecha(valor) || Valor().isNull() != valor.isNull())
            Escribir(valor);
        return;
    }
    // Leaving with a date reformats the text into the regional form, e.g. "15/12/2026" shown as
    // the regional setting writes it.
    if (f.isValid()) {
        // Left with a date: it is written as dates are shown.
        if (valores::ComoFecha(Valor()) != f)
            Escribir(f);
        m_mostrando = true;
        setText(TextoFecha(f));
        m_mostrando = false;
    }
    // Comprobar handles a non-date text left in the field and reports its message.
    if (const QString error = Comprobar(); !error.isEmpty() && AlError)
        AlError(error);
}

QString SelectorFecha::Comprobar()
{
    if (!dataSource() || isReadOnly())
        return {};
    const QString t = text().trimmed();
    // An empty field is accepted as a null date.
    if (t.isEmpty() || LeerFecha(t).isValid()) {
        // The typing wrote the date of the whole text already.
        m_alEntrar = Valor();
        return {};
    }
    // Never a value from a text that is no date: the date stored before the typing comes back.
    if (Valor() != m_alEntrar)
        Escribir(m_alEntrar);
    MostrarValor();
    return QStringLiteral("\"%1\" no es una fecha válida. Escríbala como día/mes/año, por ejemplo 15/dic/2026 o "
                          "15/12/2026.")
        .arg(t);
}

void SelectorFecha::focusInEvent(QFocusEvent* e)
{
    m_alEntrar = Valor();
    QLineEdit::focusInEvent(e);
}

void SelectorFecha::AbrirCalendario()
{
    if (isReadOnly())
        return;
    const QDate f = date();
    // The calendar opens on the field's date, or on today's month when the field has none.
    const QDate pagina = f.isValid() ? f : QDate::currentDate();
    if (f.isValid())
        m_calendario->setSelectedDate(f);
    m_calendario->setCurrentPage(pagina.year(), pagina.month());
    m_calendario->adjustSize();
    QPoint donde = mapToGlobal(QPoint(0, height()));
    if (const QScreen* pantalla = screen()) {
        const QRect r = pantalla->availableGeometry();
        // Kept within the screen horizontally; std::max keeps the clamp's upper bound at least its
        // lower one when the calendar is wider than the screen. If it would run past the bottom,
        // it opens above the field.
        donde.setX(std::clamp(donde.x(), r.left(), std::max(r.left(), r.right() + 1 - m_calendario->width())));
        if (donde.y() + m_calendario->height() > r.bottom() + 1)
            donde.setY(mapToGlobal(QPoint(0, 0)).y() - m_calendario->height());
    }
    m_calendario->move(donde);
    m_calendario->show();
    m_calendario->setFocus();
}

void SelectorFecha::keyPressEvent(QKeyEvent* e)
{
    // Alt+Down or F4 opens the calendar; AbrirCalendario ignores it on a read-only field.
    if ((e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) || e->key() == Qt::Key_F4) {
        AbrirCalendario();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void SelectorFecha::MostrarValor()
{
    // While the field has focus, the value taken on entry is kept as the one to return to.
    if (!hasFocus())
        m_alEntrar = Valor();
    const QDate f = valores::ComoFecha(Valor());
    const QString t = f.isValid() ? TextoFecha(f) : QString();
    if (t == text())
        return;
    m_mostrando = true;
    setText(t);
    m_mostrando = false;
}

void SelectorFecha::EstadoCambiado()
{
    setReadOnly(!Editable());
    // The calendar button follows the field's editability.
    m_boton->setEnabled(Editable());
    ComprobarAlGrabar(this, m_comprobado);
}

// ---- memo

MemoDatos::MemoDatos(QWidget* parent)
    : QPlainTextEdit(parent)
    , ControlDatos(this)
{
    // textChanged also fires for setPlainText, hence the m_mostrando guard.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_mostrando)
            return;
        if (dataSource())
            Escribir(toPlainText());
        else
            EscritoSinLigar();
    });
}

void MemoDatos::MostrarValor()
{
    const QString t = valores::ComoTexto(Valor());
    if (t == toPlainText())
        return;
    m_mostrando = true;
    setPlainText(t);
    m_mostrando = false;
}

void MemoDatos::EstadoCambiado()
{
    setReadOnly(!Editable());
}

// ---- rich edit

TextoEnriquecidoDatos::TextoEnriquecidoDatos(QWidget* parent)
    : QTextEdit(parent)
    , ControlDatos(this)
{
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_mostrando)
            return;
        if (dataSource())
            Escribir(toPlainText().isEmpty() ? QString() : toHtml());
        else
            EscritoSinLigar();
    });
}

void TextoEnriquecidoDatos::MostrarValor()
{
    const QString t = valores::ComoTexto(Valor());
    m_mostrando = true;
    // Stored HTML is loaded as HTML, and plain stored text as plain text; the content is reset on
    // every call.
    if (Qt::mightBeRichText(t))
        setHtml(t);
    else
        setPlainText(t);
    m_mostrando = false;
}

void TextoEnriquecidoDatos::EstadoCambiado()
{
    setReadOnly(!Editable());
}

// ---- combo with a fixed list

ComboDatos::ComboDatos(QWidget* parent)
    : QComboBox(parent)
    , ControlDatos(this)
{
    // activated fires on the user's choice only; a refused write selects the stored value again.
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (!dataSource())
            EscritoSinLigar();
        else if (!Escribir(itemData(i)))
            MostrarValor();
    });
}

void ComboDatos::AgregarOpcion(const QString& texto, const QVariant& valor)
{
    addItem(texto, valor);
    MostrarValor();
}

void ComboDatos::MostrarValor()
{
    const QVariant v = Valor();
    int elegido = -1;
    // Items match by text form, so 1 and "1" are equal; a null or unmatched value leaves nothing
    // selected (-1).
    for (int i = 0; i < count() && !v.isNull() && elegido < 0; ++i)
        if (valores::ComoTexto(itemData(i)) == valores::ComoTexto(v))
            elegido = i;
    setCurrentIndex(elegido);
}

// ---- check box

CasillaDatos::CasillaDatos(const QString& texto, QWidget* parent)
    : QCheckBox(texto, parent)
    , ControlDatos(this)
{
    connect(this, &QCheckBox::clicked, this, [this](bool marcada) {
        // A refused write puts the box back to the stored state.
        if (!dataSource())
            EscritoSinLigar();
        else if (!Escribir(marcada ? 1 : 0))
            MostrarValor();
    });
}

void CasillaDatos::MostrarValor()
{
    setChecked(valores::ComoLogico(Valor()));
}

// ---- label

EtiquetaDatos::EtiquetaDatos(QWidget* parent)
    : QLabel(parent)
    , ControlDatos(this)
{
}

void EtiquetaDatos::MostrarValor()
{
    // Uses the same formatting as the edits, so numbers and dates read alike in both.
    setText(textoPara(Valor(), Definicion()));
}

} // namespace peln
