// The singular value decomposition A = U S V^T of a small matrix, after Golub, Kahan and Reinsch: reflections make it
// bidiagonal, then shifted QR sweeps make it diagonal. Only S and U are kept.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelvane {

class SingularValueDecomposition {
public:
    // Requires rows >= columns >= 1.
    SingularValueDecomposition(int rows, int columns, std::uint32_t maxIterations);

    // The input is row-major. Gives the number of sweeps, or nothing if they did not suffice; U is orthogonal even so.
    std::optional<std::uint32_t> solve(std::span<const float> input);

    // By decreasing size.
    float singularValue(int index) const;
    // The columns beyond the singular values are orthogonal to all of the input. Writes nothing for an index outside U.
    void uColumn(int index, std::span<float> out) const;

private:
    void load(std::span<const float> input);
    void bidiagonalize();
    bool isCoupled(int index) const;
    bool iterate(float negligible);
    void clearRow(int row, int last);
    void sweep(int first, int last);
    void rotateRows(int a, int b, int pivotColumn);
    void rotateColumns(int a, int b, float kept, float cleared);

    // U transposed stands to the right of the matrix, so that it gathers every step that is done to the rows.
    int width() const { return columns_ + rows_; }
    float& at(int row, int column) { return matrix_[std::size_t(row * width() + column)]; }
    float at(int row, int column) const { return matrix_[std::size_t(row * width() + column)]; }

    int rows_, columns_;
    std::uint32_t maxIterations_;
    float scale_ = 0; // the input's largest entry, by which the matrix is divided so that no square overflows
    std::vector<float> matrix_;
    std::vector<int> order_;
};

} // namespace kelvane
