#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <random>

// Inputs for a fuzz target made from its seeds by a few small random changes each (bytes
// dropped, added, changed or flipped, words of the seeds and of the formats put in, numbers
// replaced, parts copied, two seeds joined), from a fixed random seed: the same seed gives the
// same inputs, in the same order, on every machine.
class FuzzMutator
{
public:
    struct Input
    {
        QByteArray data;
        qsizetype seedIndex = 0; // the seed it was made from
    };

    FuzzMutator(std::uint64_t randomSeed, QList<QByteArray> seeds);

    Input next();

private:
    std::uint64_t below(std::uint64_t bound);
    QByteArray token();
    void change(QByteArray& data);

    std::mt19937_64 m_random;
    QList<QByteArray> m_seeds;
    QList<QByteArray> m_tokens;
};
