// The rows of an .xlsx sheet: its XML scanned over the raw bytes a block of complete rows
// at a time, each cell counted against the read's caps as it arrives.

#include "FilasXlsxDatos.h"

#include "CadenasXlsx.h"
#include "EscanerXml.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace peln {

using namespace xlsx;

namespace {

int Entero(std::string_view v, int siFalta, bool* ok = nullptr)
{
    int n = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    const bool bien = r.ec == std::errc() && r.ptr == v.data() + v.size() && !v.empty();
    if (ok)
        *ok = bien;
    return bien ? n : siFalta;
}

double Real(std::string_view v, bool* ok)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '+'))
        v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    double x = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
    *ok = r.ec == std::errc() && r.ptr == v.data() + v.size() && !v.empty();
    return x;
}

// "AB12" -> 27; -1 beyond the sheet's columns, -2 without letters or with anything but digits after them.
int ColumnaDeReferencia(std::string_view ref)
{
    int c = 0;
    std::size_t i = 0;
    for (; i < ref.size(); ++i) {
        char l = ref[i];
        if (l >= 'a' && l <= 'z')
            l = char(l - 'a' + 'A');
        if (l < 'A' || l > 'Z')
            break;
        c = c * 26 + (l - 'A' + 1);
        if (c > MaxColumnaHoja)
            return -1;
    }
    const std::size_t letras = i;
    for (; i < ref.size(); ++i)
        if (ref[i] < '0' || ref[i] > '9')
            return -2;
    return letras == 0 || letras == ref.size() ? -2 : c - 1;
}

// "B3" -> row 2, column 1 (from 0). False when it is no reference.
bool Referencia(std::string_view r, int& fila, int& col)
{
    col = ColumnaDeReferencia(r);
    if (col < 0)
        return false;
    std::size_t i = 0;
    while (i < r.size() && !(r[i] >= '0' && r[i] <= '9'))
        ++i;
    bool ok = false;
    const int f = Entero(r.substr(i), 0, &ok);
    if (!ok || f < 1 || f > MaxFilaHoja)
        return false;
    fila = f - 1;
    return true;
}

TipoXml TipoDe(std::string_view t)
{
    if (t == "s")
        return TipoXml::Compartido;
    if (t == "b")
        return TipoXml::Logico;
    if (t == "inlineStr" || t == "str" || t == "e" || t == "d")
        return TipoXml::Texto;
    return TipoXml::Numero;
}

// Where the complete rows of a sheet's bytes end: after the last "</row>", or the last row
// written as one empty element (<row r="7" ht="20" customHeight="1"/>), or else before the
// start of the last row, all of those before it being complete; 0 when no row is complete.
qsizetype FinFilasCompletas(const QByteArray& b)
{
    const qsizetype cierre = b.lastIndexOf("</row>");
    qsizetype inicio = b.size();
    for (;;) {
        inicio = inicio > 0 ? b.lastIndexOf("<row", inicio - 1) : -1;
        if (inicio < 0 || inicio + 4 >= b.size())
            break;
        const char sigue = b[inicio + 4];
        if (sigue == ' ' || sigue == '>' || sigue == '/' || sigue == '\t' || sigue == '\n' || sigue == '\r')
            break;
    }
    if (cierre >= 0 && cierre > inicio)
        return cierre + 6;
    if (inicio < 0)
        return 0;
    const qsizetype mayor = b.indexOf('>', inicio);
    if (mayor > 0 && b[mayor - 1] == '/')
        return mayor + 1;
    return inicio;
}

} // namespace

void LectorFilasXlsx::Datos::empezarHoja()
{
    finHoja = false;
    pendiente.clear();
    desde = corte = 0;
    listas.clear();
    caracteresListas = 0;
    filasHoja = numeroEscaneado = 0;
    abiertos = 0;
    enCurso = FilaXlsx();
    filaDesordenada = false;
    combinaciones.clear();
    anchos.clear();
    columnasConAncho = 0;
    escala = 100;
}

// The next row of the sheet. The sheet is inflated in blocks; the complete rows of
// what has arrived are scanned at once over the raw bytes, and what follows the
// last complete row waits for the next block.
bool LectorFilasXlsx::Datos::fila(FilaXlsx& f)
{
    while (listas.empty()) {
        // Complete rows not scanned yet (the last scan stopped at its budget).
        if (desde < corte) {
            desde += escanear(QByteArray::fromRawData(pendiente.constData() + desde, corte - desde));
            continue;
        }
        pendiente.remove(0, corte);
        desde = corte = 0;
        if (finHoja) {
            if (abiertos != 0)
                Fallar(QStringLiteral("la hoja está incompleta (termina antes de tiempo)"), filaEnLectura());
            return false;
        }
        const QByteArray b = bloque();
        if (b.isEmpty()) {
            finHoja = true;
            corte = pendiente.size();
            continue;
        }
        pendiente += b;
        corte = FinFilasCompletas(pendiente);
        if (corte == 0 && pendiente.size() > 4 * topes.largoCelda)
            Fallar(QStringLiteral("una fila pasa de %1 caracteres").arg(4 * topes.largoCelda), filaEnLectura());
    }
    f = std::move(listas.front());
    listas.pop_front();
    for (const CeldaEnFila& c : f.celdas)
        caracteresListas -= c.celda.texto.size();
    return true;
}

// Scans complete rows into `listas`; returns the bytes used. It stops after a row
// once the rows waiting hold more than a bound of text (a block of a few hundred
// small cells can name one long shared string each), the rest waiting for the next call.
qsizetype LectorFilasXlsx::Datos::escanear(const QByteArray& datos)
{
    if (datos.isEmpty())
        return 0;
    EscanerXml x(datos);
    for (;;) {
        const EscanerXml::Evento ev = x.siguiente();
        if (x.error() && x.tipoDocumento())
            Fallar(MotivoTipoDocumento(parteActual), filaEnLectura());
        if (x.error())
            Fallar(QStringLiteral("la hoja no es XML válido o está incompleta"), filaEnLectura());
        if (ev == EscanerXml::FinDocumento)
            return datos.size();
        if (ev == EscanerXml::Inicio) {
            const std::string_view n = x.nombre();
            if (n == "c") {
                inicioCelda(x);
            } else if (n == "v" || (n == "t" && fonetica == 0)) {
                conValor = true;
                valorCelda += x.textoElemento();
                if (valorCelda.size() > topes.largoCelda)
                    Fallar(QStringLiteral("una celda pasa de %1 caracteres").arg(topes.largoCelda), filaEnLectura());
            } else if (n == "f") {
                formulaCelda = true;
            } else if (n == "rPh") {
                ++fonetica;
            } else if (n == "row") {
                inicioFila(x);
            } else if (!marcando && topes.extras) {
                extra(x, n);
            }
        } else if (ev == EscanerXml::Fin) {
            const std::string_view n = x.nombre();
            if (n == "c") {
                finCelda();
            } else if (n == "rPh") {
                fonetica = std::max(0, fonetica - 1);
            } else if (n == "row") {
                --abiertos;
                if (marcando)
                    continue;
                ordenarFila();
                listas.push_back(std::move(enCurso));
                enCurso = FilaXlsx();
                if (caracteresListas > MaxCaracteresEnEspera && abiertos == 0)
                    return x.consumidos(datos);
            }
        }
    }
}

void LectorFilasXlsx::Datos::inicioFila(EscanerXml& x)
{
    ++abiertos;
    ++filasHoja;
    bool ok = false;
    const std::string_view r = x.atributo("r");
    const qint64 numero = r.size() <= 9 ? Entero(r, 0, &ok) : MaxFilaHoja + 1;
    if (filasHoja > MaxFilaHoja || numero > MaxFilaHoja)
        Fallar(QStringLiteral("la hoja pasa de %1 filas").arg(MaxFilaHoja), filaEnLectura());
    // The row's number as the sheet shows it; a row without one follows the last.
    numeroEscaneado = numero > numeroEscaneado ? numero : numeroEscaneado + 1;
    siguienteColumna = 0;
    textoFila = 0;
    if (marcando)
        return;
    enCurso.numero = numeroEscaneado;
    const std::string_view alto = x.atributo("customHeight");
    if (alto == "1" || alto == "true") {
        bool bien = false;
        const double ht = Real(x.atributo("ht"), &bien);
        if (bien)
            enCurso.alto = ht;
    }
}

void LectorFilasXlsx::Datos::inicioCelda(EscanerXml& x)
{
    bool hay = false;
    const std::string_view r = x.atributo("r", &hay);
    int col = siguienteColumna;
    if (hay) {
        col = ColumnaDeReferencia(r);
        if (col == -1)
            Fallar(QStringLiteral("una celda está fuera de las %1 columnas de una hoja").arg(MaxColumnaHoja),
                filaEnLectura());
        if (col < 0)
            Fallar(QStringLiteral("la referencia de celda \"%1\" no es válida")
                       .arg(QString::fromUtf8(r.data(), qsizetype(r.size()))),
                filaEnLectura());
    }
    siguienteColumna = col + 1;
    columnaCelda = col;
    const std::string_view t = x.atributo("t");
    tipoCelda = TipoDe(t);
    resultadoTexto = t == "str";
    const int xf = Entero(x.atributo("s"), 0);
    xfCelda = xf >= 0 && xf < int(formatos.size()) ? std::uint32_t(xf) : 0;
    fechaCelda = xf >= 0 && xf < int(fecha.size()) && fecha[std::size_t(xf)];
    valorCelda.clear();
    formulaCelda = conValor = false;
    fonetica = 0;
}

void LectorFilasXlsx::Datos::finCelda()
{
    const int col = columnaCelda;
    if (col >= topes.columnas)
        return;
    if (marcando) {
        if (tipoCelda == TipoXml::Compartido) {
            bool ok = false;
            const qsizetype i = valorCelda.trimmed().toLongLong(&ok);
            if (ok)
                marcar(i);
        }
        return;
    }
    // A formula whose result the file does not hold (written by a script, never
    // calculated) is no value: the row is refused. An empty result counts only
    // where the cell says it is a text.
    const bool sinResultado = !conValor || (valorCelda.isEmpty() && !resultadoTexto);
    if (formulaCelda && sinResultado && enCurso.rechazo.isEmpty())
        enCurso.rechazo = QStringLiteral("la celda %1%2 tiene una fórmula sin resultado guardado")
                              .arg(LetrasColumna(col))
                              .arg(numeroEscaneado);
    Celda c;
    c.formato = xfCelda;
    switch (tipoCelda) {
    case TipoXml::Compartido: {
        if (!conValor)
            break;
        bool ok = false;
        const qsizetype i = valorCelda.trimmed().toLongLong(&ok);
        if (!ok || i < 0 || i + 1 >= qsizetype(inicios.size()))
            Fallar(QStringLiteral("la celda %1%2 nombra un texto que no existe (texto compartido %3)")
                       .arg(LetrasColumna(col))
                       .arg(numeroEscaneado)
                       .arg(valorCelda.trimmed()),
                filaEnLectura());
        // A text named again lately is the same string, not a copy.
        auto& [indice, texto] = decodificados[std::size_t(i) % RanurasCompartidos];
        if (indice != i + 1) {
            const qsizetype de = inicios[std::size_t(i)];
            texto = QString::fromUtf8(textos.constData() + de, inicios[std::size_t(i) + 1] - de);
            indice = i + 1;
        }
        c.tipo = TipoCelda::Texto;
        c.texto = texto;
        break;
    }
    case TipoXml::Logico:
        if (!conValor || valorCelda.isEmpty())
            break;
        {
            const QString v = valorCelda.trimmed();
            if (v == u"1" || v == u"true" || v == u"0" || v == u"false") {
                c.tipo = TipoCelda::Logico;
                c.numero = v == u"1" || v == u"true" ? 1 : 0;
            } else {
                // Not a truth value: kept as its text, as a number cell that holds no number.
                c.tipo = TipoCelda::Texto;
                c.texto = valorCelda;
            }
            break;
        }
    case TipoXml::Texto:
        if (!conValor)
            break;
        c.tipo = TipoCelda::Texto;
        c.texto = DecodificarEscapesXlsx(std::move(valorCelda));
        valorCelda = QString();
        break;
    case TipoXml::Numero: {
        if (valorCelda.isEmpty())
            break;
        // The digits as bytes, without a buffer of their own for the usual short ones.
        char corto[64];
        QByteArray largo;
        std::string_view v;
        bool ok = false;
        if (valorCelda.size() <= qsizetype(sizeof corto)) {
            ok = true;
            for (qsizetype i = 0; i < valorCelda.size(); ++i) {
                const char16_t u = valorCelda[i].unicode();
                ok = ok && u < 128;
                corto[i] = char(u);
            }
            v = {corto, std::size_t(valorCelda.size())};
        } else {
            largo = valorCelda.toLatin1();
            v = {largo.constData(), std::size_t(largo.size())};
        }
        if (ok || !largo.isEmpty())
            c.numero = Real(v, &ok);
        if (!ok || !std::isfinite(c.numero)) {
            // A number cell holding something else is kept as the text it holds: the viewer
            // shows it, and the import refuses it wherever a number is due, with its row.
            c.numero = 0;
            c.tipo = TipoCelda::Texto;
            c.texto = valorCelda;
            break;
        }
        c.tipo = fechaCelda ? TipoCelda::Fecha : TipoCelda::Numero;
        if (fechaCelda)
            c.numero += desfase;
        else
            c.texto = valorCelda;
        break;
    }
    }
    if (c.vacia() && c.formato == 0)
        return;
    if (c.tipo == TipoCelda::Texto)
        contarTexto(c.texto.size());
    caracteresListas += c.texto.size();
    auto& celdas = enCurso.celdas;
    // The column just given again: the last one is kept.
    if (!celdas.empty() && celdas.back().col == col) {
        caracteresListas -= celdas.back().celda.texto.size();
        celdas.back().celda = std::move(c);
        return;
    }
    // A row that keeps giving columns again holds no more than two sheets' width of cells: they are put
    // in order (one per column kept) before the next, at least a sheet's width of cells apart.
    if (filaDesordenada && celdas.size() >= 2 * std::size_t(MaxColumnaHoja))
        ordenarFila();
    // Cells out of column order are put in order once, when their row ends.
    if (!celdas.empty() && celdas.back().col > col)
        filaDesordenada = true;
    celdas.push_back({col, std::move(c)});
}

// The characters of a text cell, against the caps of a row and of the whole read, as the
// cell arrives: a row of cells naming long strings stops here, not once it is built.
void LectorFilasXlsx::Datos::contarTexto(qsizetype n)
{
    textoFila += n;
    textoDado += n;
    if (textoFila > topes.textoFila)
        Fallar(QStringLiteral("una fila tiene más de %L1 caracteres de texto").arg(topes.textoFila), filaEnLectura());
    if (textoDado > topes.textoTotal)
        Fallar(QStringLiteral("tiene más de %L1 caracteres de texto; es demasiado grande para %2")
                   .arg(topes.textoTotal)
                   .arg(topes.accion));
}

// The row's cells in column order, the last of a column kept.
void LectorFilasXlsx::Datos::ordenarFila()
{
    if (!filaDesordenada)
        return;
    filaDesordenada = false;
    auto& celdas = enCurso.celdas;
    std::stable_sort(
        celdas.begin(), celdas.end(), [](const CeldaEnFila& a, const CeldaEnFila& b) { return a.col < b.col; });
    std::size_t quedan = 0;
    for (std::size_t i = 0; i < celdas.size(); ++i) {
        if (quedan > 0 && celdas[quedan - 1].col == celdas[i].col) {
            caracteresListas -= celdas[quedan - 1].celda.texto.size();
            celdas[quedan - 1] = std::move(celdas[i]);
        } else {
            if (quedan != i)
                celdas[quedan] = std::move(celdas[i]);
            ++quedan;
        }
    }
    celdas.resize(quedan);
}

void LectorFilasXlsx::Datos::extra(EscanerXml& x, std::string_view n)
{
    if (n == "col") {
        const int de = Entero(x.atributo("min"), 0), a = Entero(x.atributo("max"), 0);
        bool ok = false;
        const double ancho = Real(x.atributo("width"), &ok);
        // Stored widths carry the cell padding; this gives back the characters set.
        const double caracteres = std::max(0.0, (std::round(ancho * 7) - 5) / 7);
        // The ranges of a sheet do not overlap: they set 16,384 widths at most, and what a
        // file repeats past that is left out.
        if (ok && de >= 1 && a >= de && a <= MaxColumnaHoja && a - de + 1 <= MaxColumnaHoja - columnasConAncho) {
            columnasConAncho += a - de + 1;
            for (int i = de; i <= a; ++i)
                anchos[i - 1] = caracteres;
        }
    } else if (n == "pageSetup") {
        const int e = Entero(x.atributo("scale"), 100);
        if (e >= 10 && e <= 400)
            escala = e;
    } else if (n == "mergeCell") {
        const std::string_view ref = x.atributo("ref");
        const auto dos = ref.find(':');
        Rango rg;
        if (dos != std::string_view::npos && Referencia(ref.substr(0, dos), rg.fila1, rg.col1)
            && Referencia(ref.substr(dos + 1), rg.fila2, rg.col2)) {
            if (combinaciones.size() >= topes.maxExtras)
                Fallar(QStringLiteral("tiene más de %L1 celdas combinadas; es demasiado grande para %2")
                           .arg(qulonglong(topes.maxExtras))
                           .arg(topes.accion));
            combinaciones.push_back(rg);
        }
    }
}

void LectorFilasXlsx::abrirHoja(int hoja)
{
    const QString parte = d->parteHoja(hoja);
    if (d->hojasLeidas.contains(parte))
        Fallar(QStringLiteral("la parte \"%1\" se nombra más de una vez").arg(parte));
    d->hojasLeidas.insert(parte);
    d->abrirParte(parte);
    d->empezarHoja();
}

bool LectorFilasXlsx::fila(FilaXlsx& f)
{
    return d->fila(f);
}

const std::vector<Rango>& LectorFilasXlsx::combinaciones() const
{
    return d->combinaciones;
}

const std::map<int, double>& LectorFilasXlsx::anchos() const
{
    return d->anchos;
}

int LectorFilasXlsx::escalaImpresion() const
{
    return d->escala;
}

double LectorFilasXlsx::avance() const
{
    return d->tamano > 0 ? double(d->leidos) / double(d->tamano) : 1.0;
}

qint64 LectorFilasXlsx::filaEnLectura() const
{
    return d->filaEnLectura();
}

} // namespace peln
