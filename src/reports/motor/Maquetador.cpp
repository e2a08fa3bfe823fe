#include "reports/motor/Maquetador.h"

#include "data/Error.h"
#include "data/Numeros.h"
#include "reports/motor/Formatear.h"
#include "reports/motor/MetricasLetra.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace peln::informe {

namespace {

const QString kPagina = QStringLiteral("{pagina}");
const QString kPaginas = QStringLiteral("{paginas}");

struct Pendiente {
    int pagina, franja, item;
    QString plantilla;
};

class Maquetador final : public Contexto {
public:
    Maquetador(const DefinicionReporte& def, const DatosReporte& datos, const Regional& r)
        : m_def(def)
        , m_datos(datos)
        , m_r(r)
    {
        m_fecha = def.fechaImpresion.isValid() ? def.fechaImpresion : QDateTime::currentDateTime();
        for (auto it = def.variables.begin(); it != def.variables.end(); ++it)
            m_variables.insert(it.key().toLower(), it.value());
        m_doc.titulo = def.titulo;
        m_doc.papel = TamanoPapel(def.papel, def.orientacion);
        m_doc.tipoPapel = def.papel;
        m_doc.orientacion = def.orientacion;
        m_doc.margenes = def.margenes;
        m_doc.archivoExportacion = def.archivoExportacion;
        m_doc.formatoExportacion = def.formatoExportacion;
        m_limite = m_doc.papel.height() - def.margenes.bottom() - std::max(0.0, def.piePagina.alto);
    }

    Documento Ejecutar()
    {
        NuevaPagina();
        for (const Seccion& s : m_def.secciones)
            Recorrer(s);
        Colocar(m_def.resumen, TipoFranja::Resumen, 0);
        CerrarPagina();
        const QString total = QString::number(m_doc.NumPaginas());
        for (Pendiente& p : m_pendientes)
            m_doc.paginas[p.pagina].franjas[p.franja].items[p.item].texto = p.plantilla.replace(kPaginas, total);
        return std::move(m_doc);
    }

    // Contexto
    QVariant Campo(const QString& nombre) const override
    {
        const auto it = m_columnas.constFind(nombre.toLower());
        if (it == m_columnas.cend() || *it >= static_cast<int>(m_fila.size()))
            return {};
        return m_fila[*it];
    }
    double Suma(const QString& nombre) const override
    {
        const auto it = m_sumas.find(nombre.toLower());
        return it == m_sumas.end() ? 0.0 : it->second;
    }
    QVariant Variable(const QString& nombre) const override { return m_variables.value(nombre.toLower()); }
    int Pagina() const override { return m_doc.NumPaginas(); }
    int Fila() const override { return m_filas; }
    const Regional& regional() const override { return m_r; }

private:
    struct Nivel {
        const Grupo* grupo;
        int columna;
        QVariant clave;
        bool abierto = false;
        std::vector<double*> reiniciar;
    };

    // Where a group kept together began: enough to take back everything laid out since and
    // lay the group out again from its first row on a new page.
    struct Marca {
        int pagina = 0; // index of the page it began on
        std::size_t franjas = 0, esquema = 0, pasteles = 0, pendientes = 0;
        double y = 0, inicioCuerpo = 0;
        std::vector<std::pair<QString, double>> sumas;
        std::vector<std::pair<QVariant, bool>> niveles;
        std::vector<QVariant> fila;
        int filas = 0;
        std::size_t siguiente = 0; // the buffered row read next
    };

    [[noreturn]] void Fallar(const QString& detalle) const
    {
        throw ErrorUsuario(QStringLiteral("No se pudo preparar el reporte \"%1\".").arg(m_def.titulo), detalle);
    }

    int Columna(const QString& campo) const
    {
        const auto it = m_columnas.constFind(campo.toLower());
        if (it == m_columnas.cend())
            Fallar(QStringLiteral("Los datos no tienen el campo %1.").arg(campo));
        return *it;
    }

    void Validar(const Banda& b) const
    {
        for (const Elemento& e : b.elementos)
            if (e.origen == Origen::Campo)
                Columna(e.texto);
    }

    void Recorrer(const Seccion& s)
    {
        FuenteFilas* fuente = m_datos.Buscar(s.fuente);
        if (!fuente)
            Fallar(QStringLiteral("Falta la fuente de datos %1.").arg(s.fuente.isEmpty() ? "principal" : s.fuente));
        m_columnas.clear();
        m_columnaDe.clear();
        const QStringList cols = fuente->Columnas();
        for (int i = 0; i < cols.size(); ++i)
            m_columnas.insert(cols[i].toLower(), i);
        m_fila.assign(cols.size(), QVariant());
        m_filas = 0;

        struct Acumulado {
            double* total;
            int columna;
            const Calculo* valor;
        };
        std::vector<Acumulado> acumulados;
        for (const informe::Suma& su : s.sumas) {
            double* total = &m_sumas[su.nombre.toLower()];
            *total = 0;
            acumulados.push_back({total, su.valor ? -1 : Columna(su.campo), su.valor ? &su.valor : nullptr});
        }
        m_niveles.clear();
        for (const Grupo& g : s.grupos) {
            Nivel n{&g, Columna(g.campo), {}};
            if (!g.esquema.isEmpty())
                Columna(g.esquema);
            for (const informe::Suma& su : s.sumas)
                if (!su.reiniciarEn.isEmpty() && su.reiniciarEn.compare(g.campo, Qt::CaseInsensitive) == 0)
                    n.reiniciar.push_back(&m_sumas[su.nombre.toLower()]);
            Validar(g.encabezado);
            Validar(g.pie);
            m_niveles.push_back(std::move(n));
        }
        Validar(s.detalle);
        m_detalleAlto = std::max(0.0, s.detalle.alto);

        Colocar(s.encabezado, TipoFranja::EncabezadoSeccion, 0);
        // A group kept together may have to be laid out again from its first row: the rows are
        // then kept in memory; otherwise they are read once and let go.
        m_guardadas.clear();
        m_siguiente = 0;
        m_marcas.assign(m_niveles.size(), std::nullopt);
        m_guardar = std::any_of(s.grupos.begin(), s.grupos.end(), [](const Grupo& g) { return g.mantenerJunto; });
        if (m_guardar) {
            std::vector<QVariant> f;
            while (fuente->Siguiente(f))
                m_guardadas.push_back(f);
        }
        const auto siguiente = [&](std::vector<QVariant>& f) {
            if (!m_guardar)
                return fuente->Siguiente(f);
            if (m_siguiente >= m_guardadas.size())
                return false;
            f = m_guardadas[m_siguiente++];
            return true;
        };
        std::vector<QVariant> nueva;
        const int grupos = static_cast<int>(m_niveles.size());
        int reabrir = -1; // the level laid out again from its first row, when 0 or more
        for (;;) {
            int desde = 0;
            if (reabrir >= 0) {
                desde = reabrir;
                reabrir = -1;
            } else {
                const bool hay = siguiente(nueva);
                int cambio = m_filas == 0 || !hay ? 0 : grupos;
                for (int i = 0; i < grupos && m_filas > 0 && hay; ++i)
                    if (!(nueva[m_niveles[i].columna] == m_niveles[i].clave)) {
                        cambio = i;
                        break;
                    }
                if (m_filas > 0)
                    for (int i = grupos - 1; i >= cambio && reabrir < 0; --i)
                        reabrir = CerrarGrupo(i).value_or(-1);
                if (reabrir >= 0)
                    continue;
                if (!hay)
                    break;
                std::swap(m_fila, nueva);
                ++m_filas;
                desde = cambio;
            }
            for (int i = desde; i < grupos; ++i)
                AbrirGrupo(i);
            for (const Acumulado& a : acumulados)
                *a.total += a.valor ? NuloACero((*a.valor)(*this)) : NuloACero(m_fila[a.columna]);
            Colocar(s.detalle, TipoFranja::Detalle, grupos);
        }
        m_guardadas.clear();
        m_marcas.clear();
        Colocar(s.pie, TipoFranja::PieSeccion, 0);
        m_niveles.clear();
    }

    Marca Marcar() const
    {
        Marca m;
        m.pagina = m_doc.NumPaginas() - 1;
        m.franjas = m_doc.paginas.back().franjas.size();
        m.esquema = m_doc.esquema.size();
        m.pasteles = m_doc.pasteles.size();
        m.pendientes = m_pendientes.size();
        m.y = m_y;
        m.inicioCuerpo = m_inicioCuerpo;
        for (const auto& [nombre, valor] : m_sumas)
            m.sumas.emplace_back(nombre, valor);
        for (const Nivel& n : m_niveles)
            m.niveles.emplace_back(n.clave, n.abierto);
        m.fila = m_fila;
        m.filas = m_filas;
        m.siguiente = m_siguiente;
        return m;
    }

    // Takes back everything laid out since `m`: pages, bands, outline, sums and rows read.
    void Volver(const Marca& m)
    {
        m_doc.paginas.resize(static_cast<std::size_t>(m.pagina) + 1);
        m_doc.paginas.back().franjas.resize(m.franjas);
        m_doc.esquema.resize(m.esquema);
        m_doc.pasteles.resize(m.pasteles);
        m_pendientes.resize(m.pendientes);
        m_y = m.y;
        m_inicioCuerpo = m.inicioCuerpo;
        for (const auto& [nombre, valor] : m.sumas)
            m_sumas[nombre] = valor; // in place: running sums are held by address
        for (std::size_t i = 0; i < m_niveles.size(); ++i)
            std::tie(m_niveles[i].clave, m_niveles[i].abierto) = m.niveles[i];
        m_fila = m.fila;
        m_filas = m.filas;
        m_siguiente = m.siguiente;
    }

    // The height the bands of a group kept together took since it began, page bands and the
    // headers repeated for outer groups left out.
    double AltoDesde(const Marca& m, int nivel) const
    {
        double alto = 0;
        for (std::size_t p = static_cast<std::size_t>(m.pagina); p < m_doc.paginas.size(); ++p) {
            const auto& franjas = m_doc.paginas[p].franjas;
            for (std::size_t f = p == static_cast<std::size_t>(m.pagina) ? m.franjas : 0; f < franjas.size(); ++f) {
                const Franja& fr = franjas[f];
                if (fr.tipo == TipoFranja::EncabezadoPagina || fr.tipo == TipoFranja::PiePagina
                    || fr.tipo == TipoFranja::Titulo || (fr.tipo == TipoFranja::EncabezadoGrupo && fr.nivel < nivel))
                    continue;
                alto += fr.alto;
            }
        }
        return alto;
    }

    void AbrirGrupo(int i)
    {
        // A group kept together that does not begin at the top of a page marks where it began.
        if (m_niveles[i].grupo->mantenerJunto && m_guardar && m_y > m_inicioCuerpo)
            m_marcas[i] = Marcar();
        Nivel& n = m_niveles[i];
        n.clave = m_fila[n.columna];
        for (double* t : n.reiniciar)
            *t = 0;
        const Grupo& g = *n.grupo;
        if (g.nuevaPagina && m_y > m_inicioCuerpo)
            NuevaPagina();
        // A header never stays alone at the foot of a page: room for it, the inner headers and one row.
        double alto = m_detalleAlto;
        for (std::size_t j = i; j < m_niveles.size(); ++j)
            alto += Imprime(m_niveles[j].grupo->encabezado) ? m_niveles[j].grupo->encabezado.alto : 0;
        if (m_y > m_inicioCuerpo && m_y + alto > m_limite)
            NuevaPagina();
        const QVariant etiqueta = g.esquema.isEmpty() ? n.clave : Campo(g.esquema);
        m_doc.esquema.push_back({FormatearValor(etiqueta, QString(), m_r), i + 1, m_doc.NumPaginas() - 1, m_y});
        Colocar(g.encabezado, TipoFranja::EncabezadoGrupo, i);
        n.abierto = true;
    }

    // Closes the group; a group kept together that ran onto another page but fits on one is taken
    // back and begun again on a new page: the level to open again is returned.
    std::optional<int> CerrarGrupo(int i)
    {
        m_niveles[i].abierto = false;
        Colocar(m_niveles[i].grupo->pie, TipoFranja::PieGrupo, i);
        if (!m_marcas[i])
            return std::nullopt;
        const Marca m = std::move(*m_marcas[i]);
        m_marcas[i].reset();
        const bool partido = m_doc.NumPaginas() - 1 > m.pagina;
        if (!partido || AltoDesde(m, i) > m_limite - m_inicioCuerpo + 1e-9)
            return std::nullopt;
        Volver(m);
        for (std::size_t j = static_cast<std::size_t>(i); j < m_marcas.size(); ++j)
            m_marcas[j].reset();
        NuevaPagina();
        return i;
    }

    bool Imprime(const Banda& b) const { return b.alto > 0 && (!b.imprimir || b.imprimir(*this)); }

    void Colocar(const Banda& b, TipoFranja tipo, int nivel)
    {
        if (!Imprime(b))
            return;
        if (b.saltoAntes && m_y > m_inicioCuerpo)
            NuevaPagina();
        if (m_y + b.alto > m_limite && m_y > m_inicioCuerpo)
            NuevaPagina();
        Emitir(b, tipo, nivel);
    }

    void NuevaPagina()
    {
        if (!m_doc.paginas.empty())
            CerrarPagina();
        m_doc.paginas.emplace_back();
        m_y = m_def.margenes.top();
        m_doc.esquema.push_back({QStringLiteral("Pagina %1").arg(m_doc.NumPaginas()), 0, m_doc.NumPaginas() - 1, m_y});
        if (m_doc.NumPaginas() == 1 && Imprime(m_def.bandaTitulo))
            Emitir(m_def.bandaTitulo, TipoFranja::Titulo, 0);
        if (Imprime(m_def.encabezadoPagina))
            Emitir(m_def.encabezadoPagina, TipoFranja::EncabezadoPagina, 0);
        for (std::size_t i = 0; i < m_niveles.size(); ++i)
            if (m_niveles[i].abierto && m_niveles[i].grupo->repetirEncabezado
                && Imprime(m_niveles[i].grupo->encabezado))
                Emitir(m_niveles[i].grupo->encabezado, TipoFranja::EncabezadoGrupo, static_cast<int>(i));
        m_inicioCuerpo = m_y;
    }

    void CerrarPagina()
    {
        m_y = m_doc.papel.height() - m_def.margenes.bottom() - m_def.piePagina.alto;
        if (Imprime(m_def.piePagina))
            Emitir(m_def.piePagina, TipoFranja::PiePagina, 0);
    }

    std::uint16_t IndiceLetra(const Elemento& e)
    {
        const auto it = m_letraDe.find(&e);
        if (it != m_letraDe.end())
            return it->second;
        std::size_t i = 0;
        while (i < m_doc.letras.size() && !(m_doc.letras[i] == e.letra))
            ++i;
        if (i == m_doc.letras.size())
            m_doc.letras.push_back(e.letra);
        return m_letraDe[&e] = static_cast<std::uint16_t>(i);
    }

    int IndiceImagen(const Elemento& e)
    {
        const auto it = m_imagenDe.find(&e);
        if (it != m_imagenDe.end())
            return it->second;
        m_doc.imagenes.push_back(e.imagen);
        return m_imagenDe[&e] = static_cast<int>(m_doc.imagenes.size()) - 1;
    }

    QVariant Valor(const Elemento& e)
    {
        switch (e.origen) {
        case Origen::Campo: {
            // Column and sum looked up once per element, not once per row.
            auto it = m_columnaDe.find(&e);
            if (it == m_columnaDe.end()) {
                const auto c = m_columnas.constFind(e.texto.toLower());
                it = m_columnaDe.emplace(&e, c == m_columnas.cend() ? -1 : *c).first;
            }
            return it->second >= 0 && it->second < static_cast<int>(m_fila.size()) ? m_fila[it->second] : QVariant();
        }
        case Origen::Suma: {
            auto it = m_sumaDe.find(&e);
            if (it == m_sumaDe.end())
                it = m_sumaDe.emplace(&e, &m_sumas[e.texto.toLower()]).first;
            return *it->second;
        }
        case Origen::Variable:
            return Variable(e.texto);
        case Origen::Calculado:
            return e.calcular ? e.calcular(*this) : QVariant();
        case Origen::Fecha:
            return m_fecha;
        default:
            return {};
        }
    }

    void Emitir(const Banda& b, TipoFranja tipo, int nivel)
    {
        auto& franjas = m_doc.paginas.back().franjas;
        franjas.push_back({tipo, nivel, m_y, b.alto, {}});
        Franja& f = franjas.back();
        f.items.reserve(b.elementos.size());
        for (const Elemento& e : b.elementos) {
            if (e.visible && !e.visible(*this))
                continue;
            Item it;
            it.alineacion = e.alineacion;
            it.rect = e.rect.translated(m_def.margenes.left(), m_y);
            it.color = e.color;
            it.fondo = e.fondo;
            switch (e.origen) {
            case Origen::Linea:
                it.tipo = TipoItem::Linea;
                break;
            case Origen::Caja:
                it.tipo = TipoItem::Caja;
                break;
            case Origen::Imagen:
                it.tipo = TipoItem::Imagen;
                it.recurso = IndiceImagen(e);
                break;
            case Origen::Pastel:
                it.tipo = TipoItem::Pastel;
                it.letra = IndiceLetra(e);
                m_doc.pasteles.push_back(e.porciones ? e.porciones(*this) : Porciones());
                it.recurso = static_cast<int>(m_doc.pasteles.size()) - 1;
                break;
            case Origen::Texto:
                it.texto = e.texto;
                break;
            case Origen::Pagina:
                it.numeroPagina = true;
                it.texto = QString(e.texto).replace(kPagina, QString::number(m_doc.NumPaginas()));
                if (it.texto.contains(kPaginas))
                    m_pendientes.push_back({m_doc.NumPaginas() - 1, static_cast<int>(franjas.size()) - 1,
                        static_cast<int>(f.items.size()), it.texto});
                break;
            default: {
                const QVariant v = Valor(e);
                if (e.suprimirCero && NuloACero(v) == 0 && v.typeId() != QMetaType::QDateTime)
                    continue;
                if (e.formatear) {
                    it.texto = e.formatear(v, *this); // its own text: spreadsheets keep the text
                } else {
                    it.texto = FormatearValor(v, e.formato, m_r);
                    it.valor = v;
                    it.formato = e.formato;
                }
            }
            }
            if (it.tipo == TipoItem::Texto) {
                // A number its picture prints blank stays in the page for the spreadsheet, which keeps it.
                const bool numero = it.valor.isValid() && !it.valor.isNull() && it.valor.typeId() != QMetaType::QString
                    && it.valor.typeId() != QMetaType::Bool;
                if (it.texto.isEmpty() && !it.fondo.isValid() && !numero)
                    continue;
                if (e.ajustarPalabras && AnchoTextoMm(it.texto, e.letra) > e.rect.width()) {
                    const int lineas
                        = std::max(1, static_cast<int>(std::floor(e.rect.height() / AltoLineaMm(e.letra))));
                    it.texto = PartirEnPalabras(it.texto, e.letra, e.rect.width(), lineas).join(u'\n');
                }
                it.letra = IndiceLetra(e);
            }
            f.items.push_back(std::move(it));
        }
        m_y += b.alto;
    }

    const DefinicionReporte& m_def;
    const DatosReporte& m_datos;
    const Regional& m_r;
    Documento m_doc;
    QDateTime m_fecha;
    QHash<QString, QVariant> m_variables;
    std::map<QString, double> m_sumas;
    QHash<QString, int> m_columnas;
    std::vector<QVariant> m_fila;
    int m_filas = 0;
    std::vector<Nivel> m_niveles;
    std::vector<Pendiente> m_pendientes;
    std::unordered_map<const Elemento*, std::uint16_t> m_letraDe;
    std::unordered_map<const Elemento*, int> m_imagenDe;
    std::unordered_map<const Elemento*, int> m_columnaDe;
    std::unordered_map<const Elemento*, double*> m_sumaDe;
    std::vector<std::vector<QVariant>> m_guardadas; // the section's rows, when a group is kept together
    std::size_t m_siguiente = 0;
    bool m_guardar = false;
    std::vector<std::optional<Marca>> m_marcas; // by level
    double m_y = 0;
    double m_inicioCuerpo = 0;
    double m_limite = 0;
    double m_detalleAlto = 0;
};

} // namespace

Documento Preparar(const DefinicionReporte& definicion, const DatosReporte& datos, const Regional& regional)
{
    return Maquetador(definicion, datos, regional).Ejecutar();
}

} // namespace peln::informe
