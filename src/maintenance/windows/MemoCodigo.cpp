/*
 * Builds the script editor: a Pascal-based lexer with its own keyword list and colours, completion
 * and call tips drawn from a fixed list of signatures, and two-way binding to a memo field.
 * MostrarValor copies the field into the editor, the textChanged handler writes edits back, and
 * EstadoCambiado keeps the editor read-only unless the record is being edited. m_mostrando marks
 * text set by MostrarValor so it is not written straight back to the field.
 */
#include "MemoCodigo.h"

#include <Qsci/qsciabstractapis.h>

namespace peln {

namespace {

const QColor Marino(0, 0, 128);
const QColor Fucsia(255, 0, 255);
const QColor GrisMargen(226, 226, 226);

// The names completion offers, answered at once (no background preparation to outlive the editor).
class ApisAlgoritmos : public QsciAbstractAPIs {
public:
    using QsciAbstractAPIs::QsciAbstractAPIs;

    // The last context entry is the typed prefix, and a name is the signature up to '('. Typing
    // "sh" offers "ShowMessage"; names already in the list are not added again.
    void updateAutoCompletionList(const QStringList& contexto, QStringList& lista) override
    {
        const QString inicio = contexto.isEmpty() ? QString() : contexto.last();
        for (const QString& firma : MemoCodigo::Completables()) {
            const QString nombre = firma.left(firma.indexOf(u'('));
            if (nombre.startsWith(inicio, Qt::CaseInsensitive) && !lista.contains(nombre))
                lista << nombre;
        }
    }

    QStringList callTips(
        const QStringList& contexto, int, QsciScintilla::CallTipsStyle, QList<int>& desplazamientos) override
    {
        QStringList r;
        // Takes the second-to-last context entry as the routine name and returns every signature
        // with that name, each with a tip offset of 0.
        const QString palabra = contexto.size() >= 2 ? contexto.at(contexto.size() - 2) : QString();
        for (const QString& firma : MemoCodigo::Completables())
            if (firma.left(firma.indexOf(u'(')).compare(palabra, Qt::CaseInsensitive) == 0) {
                r << firma;
                desplazamientos << 0;
            }
        return r;
    }
};

} // namespace

LexerAlgoritmos::LexerAlgoritmos(QObject* parent)
    : QsciLexerPascal(parent)
{
    // All three comment styles get the same navy italic; both number styles get bold magenta.
    QFont cursiva = defaultFont(Comment);
    cursiva.setItalic(true);
    for (int estilo : {Comment, CommentParenthesis, CommentLine}) {
        setColor(Marino, estilo);
        setFont(cursiva, estilo);
    }
    QFont negrita = defaultFont(Number);
    negrita.setBold(true);
    for (int estilo : {Number, HexNumber}) {
        setColor(Fucsia, estilo);
        setFont(negrita, estilo);
    }
}

const char* LexerAlgoritmos::keywords(int set) const
{
    // Only keyword set 1 is supplied; every other set gets null, meaning no words.
    if (set != 1)
        return nullptr;
    return "begin break class const constructor continue default destructor do else end finalise for function if "
           "implementation inherited initialise interface not override private procedure program property protected "
           "public published repeat stored then to type unit until uses var virtual while with";
}

const char* LexerAlgoritmos::blockStart(int* style) const
{
    // Block structure is taken from "begin" and "end" in keyword style.
    if (style)
        *style = Keyword;
    return "begin";
}

const char* LexerAlgoritmos::blockEnd(int* style) const
{
    if (style)
        *style = Keyword;
    return "end";
}

const QStringList& MemoCodigo::Completables()
{
    // Built once; ApisAlgoritmos searches it for completions and tips.
    static const QStringList lista{QStringLiteral("ShowMessage(const Msg: string);"),
        QStringLiteral("MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: "
                       "Longint): Integer);")};
    return lista;
}

MemoCodigo::MemoCodigo(QWidget* parent)
    : QsciScintilla(parent)
    , ControlDatos(this)
{
    auto* lexer = new LexerAlgoritmos(this);
    setLexer(lexer);
    // The APIs object is parented to the lexer, which owns it. Completion starts after two typed
    // characters.
    new ApisAlgoritmos(lexer);
    setAutoCompletionSource(QsciScintilla::AcsAll);
    setAutoCompletionThreshold(2);
    setCallTipsStyle(QsciScintilla::CallTipsContext);

    // Four digits of line numbers, from 1.
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("00000"));
    setTabWidth(4);
    setWrapMode(QsciScintilla::WrapNone);
    setEdgeMode(QsciScintilla::EdgeLine);
    setEdgeColumn(80);
    setEdgeColor(GrisMargen);
    setSelectionBackgroundColor(Marino);
    setSelectionForegroundColor(Qt::white);
    setUtf8(true);

    // Each edit goes to the field at once, except text set by MostrarValor and text in an editor
    // with no data source.
    connect(this, &QsciScintilla::textChanged, this, [this] {
        if (!m_mostrando && dataSource())
            Escribir(text());
    });
}

void MemoCodigo::MostrarValor()
{
    const QString t = valores::ComoTexto(Valor());
    // An unchanged value returns early, so the undo history and caret are kept.
    if (t == text())
        return;
    m_mostrando = true;
    // Read-only is lifted around setText so the record's value replaces the text even in a
    // read-only editor, then restored.
    const bool soloLectura = isReadOnly();
    setReadOnly(false);
    setText(t);
    setReadOnly(soloLectura);
    // Undo goes back to the record as it was shown, not into another record's text.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    m_mostrando = false;
}

void MemoCodigo::EstadoCambiado()
{
    // The text changes only while the record is edited or inserted.
    const DataSet* ds = dataSet();
    setReadOnly(!ds || !ds->Editing() || !Editable());
}

} // namespace peln
