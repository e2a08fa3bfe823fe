// The row normaliser: every wizard row passes here before it is posted.

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/TextoNumero.h"
#include "data/schema/Esquema.h"
#include "import/ReglasImportacion.h"
#include "data/Regional.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace peln::importar {

namespace {

// Codes the coordinate checks write into CodCentral; the temporary codes skip them.
constexpr int kCoordXLarga = -10199;
constexpr int kCoordYLarga = -10198;
constexpr int kCoordXInvalida = -10099;
constexpr int kCoordYInvalida = -10098;

bool esCodigoError(int c)
{
    return c == kCoordXLarga || c == kCoordYLarga || c == kCoordXInvalida || c == kCoordYInvalida;
}

bool esCodigoError(const QString& v)
{
    bool ok = false;
    const int c = v.toInt(&ok);
    return ok && esCodigoError(c);
}

// Column names read as numbers, a vocabulary across every format.
const QSet<QString>& columnasNumericas()
{
    static const QSet<QString> s = {"CALIBRE", "VALORBUCLE", "DISTANCIA", "CAPACIDAD", "CAPACIDADSECUNDARIA",
        "IDOPERADOR", "IDPROVEEDOR", "LINEASENEQUIPO", "LINEASALAMBRICA", "TIEMPOLLAMADA", "LINEASINALAMBRICA",
        "ABONSERVICIO", "ABONALAMRESIDENCIAL", "ABONALAMNORESIDENCIAL", "ABONINALAMRESIDENCIAL",
        "ABONINALAMNORESIDENCIAL", "TRAFICOABONRESIDENCIAL", "TRAFICOABONNORESIDENCIAL", "TRAFICOTOTALABONADO",
        "PORCTRAFICOLOCAL", "PORCTRAFICOOTRASREDES", "PORCTRAFICOCENTRALESLOCALES", "PORCTRAFICOCENTRALSUPERIOR",
        "TIPOLLAMADA", "PORCABONRESIDENCIAL", "PORCABONNORESIDENCIAL", "CANFACTURAMES", "CANREGISTROHORA",
        "COSTOPROCDATOSHORA", "COSTOIMPRESIONHOJA", "COSTOENTREGAHOJA", "DIASFONDEO", "COSTOCARTOGRAFIA",
        "COSTOINVENTARIORED", "COSTOCONVERSION", "COSTOSOFTWARE", "COSTOINTERFACES", "CANTFACTURASMES",
        "CANTREGISTROSFACTURA", "CANTREGISTROSHORA", "COSTOATENCIONCLIENTE", "COSTOSISTFACTURACION",
        "COSTOSISTGEOGRAFICO", "COSTOGESTIONSS7", "COSTOGESTIONACCESO", "COSTORECLAMOSDANOS", "COSTOATENCIONCLIENTES",
        "COSTOLINEAINALAMBRICA", "FINFERIOR", "FSUPERIOR", "COSTOSHELF", "COSTOTARJETAENERGIA", "COSTOTARJETACOMUN",
        "COSTOTARJETAINTERFAZ", "COSTOTARJETAANTENA", "COSTODISTRIBUIDOR", "COSTORACK", "COSTOAGESTIONLOCAL",
        "COSTOTERMINAL1LINEA", "COSTOTERMINAL2LINEA", "COSTOTERMINAL4LINEA", "COSTOGESTIONCENTRAL", "COSTOREPUESTO",
        "COSTOSITESURVEY", "COSTOENTRENAMIENTO", "COSTOINSTALACION", "CANTTRAFICO", "IDOPERADORDESTINO",
        "PORCANALIZACION", "NIVELCERAUNICO", "CANTARMARIOS", "REDMURAL"};
    return s;
}

// Degrees, minutes and seconds, as the whole upper-cased value.
const QRegularExpression& patronCoordenada()
{
    static const QRegularExpression r(QStringLiteral("^\\s*((\\d{1,3}|(-\\d{1,3}))(°|:)([0-5][0-9]|[0-9])('|:)(([0-5]["
                                                     "0-9]|[0-9])|(([0-5][0-9]|[0-9]).\\d{0,3}))\"{0,1})\\s*$"));
    return r;
}

// Columns the import stamps on every row, mapped or not: the version, the load mark
// and the temporary central codes the rules and the accept select rows by.
const QStringList& columnasSelladas()
{
    static const QStringList c = {QStringLiteral("IdVersion"), QStringLiteral("Loaded"), QStringLiteral("CodCentral"),
        QStringLiteral("CodCentralSuperior"), QStringLiteral("CodCentralOrigen"), QStringLiteral("CodCentralDestino")};
    return c;
}

} // namespace

double LeerNumero(const QString& texto, bool* ok)
{
    bool dummy = false;
    return TextoANumero(texto, Regional::Actual().decimal, ok ? ok : &dummy);
}

QString EscribirNumero(double valor)
{
    return NumeroATexto(valor, Regional::Actual().decimal);
}

struct Normalizador::Datos {
    ContextoCargue contexto;
    int codigoTemporal = 0;
    int codigoTemporalSuperior = 0;
    bool sustituir = false;
    QStringList sellar; // columns of the table the row must carry
    // (operator, locality upper-cased) -> managing locality
    QHash<QPair<int, QString>, QString> gestion;
};

Normalizador::Normalizador(Conexion& con, ContextoCargue contexto)
    : d(new Datos{std::move(contexto)})
{
    const QVariant& adj = d->contexto.localidadesAdjuntas;
    d->sustituir = adj.isNull() || !adj.isValid() || adj.toInt() != 0;
    if (const Tabla* t = Esquema::Buscar(d->contexto.tabla))
        for (const QString& c : columnasSelladas())
            if (t->tieneColumna(c))
                d->sellar << c;
    if (d->sustituir) {
        Consulta q(con);
        q.Add(QStringLiteral("SELECT IdOperador, IdLocalidad, IdLocalidadGestion FROM LocalidadesAdjuntas"));
        q.Open();
        while (q.Next())
            d->gestion.insert({q.Value(0).toInt(), q.Value(1).toString().toUpper()}, q.Value(2).toString());
    }
}

Normalizador::~Normalizador()
{
    delete d;
}

namespace {

ColumnaFila* columna(FilaImportada& fila, const QString& nombreMayusculas)
{
    for (ColumnaFila& c : fila)
        if (c.nombre.compare(nombreMayusculas, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString valorDe(FilaImportada& fila, const QString& nombre)
{
    const ColumnaFila* c = columna(fila, nombre);
    return c ? c->valor : QString();
}

} // namespace

bool Normalizador::Normalizar(FilaImportada& fila)
{
    // The temporary codes never take the values of the coordinate error codes.
    do {
        --d->codigoTemporal;
        --d->codigoTemporalSuperior;
    } while (esCodigoError(d->codigoTemporal));
    const QString temporal = QString::number(d->codigoTemporal);
    const QString temporalSuperior = QString::number(d->codigoTemporalSuperior);

    bool vacia = true;
    for (const ColumnaFila& c : fila)
        if (!c.valor.isEmpty())
            vacia = false;
    if (vacia)
        return false;

    for (const QString& c : d->sellar)
        if (!columna(fila, c))
            fila.push_back({c, QString()});
    const bool tablaPrimaria = d->contexto.tabla.compare(QStringLiteral("BUCLESPRIM"), Qt::CaseInsensitive) == 0;
    if (tablaPrimaria && !columna(fila, QStringLiteral("TIPORED")))
        fila.push_back({QStringLiteral("TipoRed"), QString()});

    const auto ponerCodigo = [&](int codigo) {
        ColumnaFila* cc = columna(fila, QStringLiteral("CODCENTRAL"));
        if (!cc) {
            fila.push_back({QStringLiteral("CodCentral"), QString()});
            cc = &fila.back();
        }
        cc->valor = QString::number(codigo);
    };

    for (std::size_t i = 0; i < fila.size(); ++i) {
        const QString n = fila[i].nombre.toUpper();
        QString v = fila[i].valor.toUpper();

        if (n == QLatin1String("CANTARMARIOS") && v.isEmpty())
            v = QStringLiteral("1");
        if (columnasNumericas().contains(n)) {
            bool ok = false;
            const double x = v.isEmpty() ? 0.0 : LeerNumero(v, &ok);
            if (ok)
                v = EscribirNumero(std::fabs(x));
            else
                v = (n == QLatin1String("FINFERIOR") || n == QLatin1String("FSUPERIOR")) ? QStringLiteral("-1")
                                                                                         : QStringLiteral("0");
        }
        // A four-character locality code lost its leading zero in a spreadsheet.
        if ((n == QLatin1String("IDLOCALIDAD") || n == QLatin1String("IDLOCALIDADDESTINO")
                || n == QLatin1String("IDLOCALIDADORIGEN"))
            && v.size() == 4)
            v = QLatin1Char('0') + v;
        if (n == QLatin1String("COORDX") || n == QLatin1String("COORDY")) {
            const bool x = n == QLatin1String("COORDX");
            const int larga = x ? kCoordXLarga : kCoordYLarga;
            if (v.size() > 15)
                ponerCodigo(larga);
            else if (!patronCoordenada().match(v).hasMatch()
                && valorDe(fila, QStringLiteral("CODCENTRAL")) != QString::number(larga))
                ponerCodigo(x ? kCoordXInvalida : kCoordYInvalida);
        }
        if (n == QLatin1String("SERVICIO") && v.isEmpty())
            v = QStringLiteral("TPBCL");
        if (n == QLatin1String("IDVERSION"))
            v = QString::number(d->contexto.idVersion);
        if (n == QLatin1String("LOADED"))
            v = QStringLiteral("1");
        if (n == QLatin1String("CODCENTRALORIGEN"))
            v = temporal;
        if (n == QLatin1String("CODCENTRALDESTINO"))
            v = temporalSuperior;
        if (n == QLatin1String("CODCENTRAL")) {
            // A coordinate checked earlier in the row may have written its code already.
            const QString actual = fila[i].valor;
            if (!esCodigoError(actual) && !esCodigoError(v))
                v = temporal;
        }
        if (n == QLatin1String("CODCENTRALSUPERIOR"))
            v = temporalSuperior;
        if (n == QLatin1String("TIPORUTA") && v == QLatin1String("I")
            && valorDe(fila, QStringLiteral("IDCENTRALDESTINO")).isEmpty()) {
            if (ColumnaFila* dest = columna(fila, QStringLiteral("IDCENTRALDESTINO")))
                dest->valor = QStringLiteral("X");
            else
                fila.push_back({QStringLiteral("IdCentralDestino"), QStringLiteral("X")});
        }
        if (n == QLatin1String("CANTARMARIOS") && v == QLatin1String("0"))
            v = QStringLiteral("1");
        if (n == QLatin1String("TIPORED") && tablaPrimaria)
            v = QStringLiteral("P");
        fila[i].valor = v;
    }

    if (d->sustituir) {
        // Adjoining localities are stored under the locality that manages them.
        const ColumnaFila* op = columna(fila, QStringLiteral("IDOPERADOR"));
        ColumnaFila* loc = columna(fila, QStringLiteral("IDLOCALIDAD"));
        if (op && loc) {
            bool ok = false;
            const double o = LeerNumero(op->valor, &ok);
            const auto it = d->gestion.constFind({ok ? int(o) : 0, loc->valor.toUpper()});
            if (ok && it != d->gestion.constEnd()) {
                const QString g = it.value();
                loc->valor = g;
                for (const char* otra : {"IDLOCALIDADDESTINO", "IDLOCALIDADORIGEN"})
                    if (ColumnaFila* c = columna(fila, QString::fromLatin1(otra)))
                        c->valor = g;
            }
        }
    }
    return true;
}

int Normalizador::CodigoTemporal() const
{
    return d->codigoTemporal;
}

int Normalizador::CodigoTemporalSuperior() const
{
    return d->codigoTemporalSuperior;
}

} // namespace peln::importar
